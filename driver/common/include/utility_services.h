// What the Maintenance page relies on of the printer utility program.
#pragma once

#include <windows.h>

// In the driver folder. Its command line is its quoted path, one blank and the printer name,
// which it takes whole (at most kUtilityMaxPrinterName characters).
inline constexpr const WCHAR* kUtilityProgram = TEXT("TLV820 UtilityTool.exe");
inline constexpr int kUtilityMaxPrinterName = 259;

// While it runs, its dialog is a top-level window titled with the printer name followed by
// kUtilityTitleSuffix, or kUtilityTitleAlone for an empty printer name.
inline constexpr const WCHAR* kUtilityTitleSuffix = TEXT("_UtilityTool");
inline constexpr const WCHAR* kUtilityTitleAlone = TEXT("UtilityTool");
