// The USB printer class: its device interface class and its control requests.
#pragma once

#include <windows.h>

// {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}
inline constexpr GUID GUID_DEVINTERFACE_USBPRINT = {
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

// A vendor-specific read request on the control pipe: the input buffer holds the request's
// own bytes (none for the printer's identity request), the output buffer the reply.
#define IOCTL_USBPRINT_VENDOR_GET_COMMAND 0x0022003C
