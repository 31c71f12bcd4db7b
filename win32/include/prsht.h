// mingw-w64's property sheet declarations, with the size of the newest page record, which it
// does not define.
#pragma once

#include_next <prsht.h>

#ifndef PROPSHEETPAGEW_V4_SIZE
#define PROPSHEETPAGEW_V4_SIZE sizeof(PROPSHEETPAGEW)
#endif
