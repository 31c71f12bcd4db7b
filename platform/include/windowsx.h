// The message crackers of windowsx.h that the code uses, under the name it includes.
#pragma once

#include <windows.h>

#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
