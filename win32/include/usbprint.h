// mingw-w64's USB printer class declarations, with the interface class GUID defined where it is
// used (no import library holds it; each definition is a selectany constant).
#pragma once

#include <initguid.h>
#include_next <usbprint.h>
