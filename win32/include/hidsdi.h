// mingw-w64's HID class calls, declared with C linkage as hid.dll exports them (its header
// leaves that to the includer).
#pragma once

extern "C" {
#include_next <hidsdi.h>
}
