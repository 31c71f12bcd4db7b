// The utility's words when the printer's link fails, and the caption of their message boxes.
#pragma once

#include <windows.h>

inline constexpr const WCHAR* kErrorCaption = TEXT("Error");
inline constexpr const WCHAR* kConnectionText =
    TEXT("The connection is interrupted. Check the cable and printer, then try again later. ");
inline constexpr const WCHAR* kBusyText = TEXT("The printer's interface is busy.");
