// Device control codes (CTL_CODE and its parts), under the name the code includes; the stand-in
// declares them with windows.h.
#pragma once

#include <windows.h>
