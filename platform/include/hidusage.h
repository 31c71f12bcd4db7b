// HID usage numbers.
#pragma once

#include <windows.h>

// Names the 16-bit usages and usage pages that HID capabilities are matched by.
typedef USHORT USAGE, *PUSAGE;

#define HID_USAGE_PAGE_GENERIC static_cast<USAGE>(0x01)
#define HID_USAGE_PAGE_VENDOR_DEFINED_BEGIN static_cast<USAGE>(0xFF00)
