// mingw-w64's HID report parsing calls, with C linkage as hid.dll exports them.
#pragma once

extern "C" {
#include_next <hidpi.h>
}
