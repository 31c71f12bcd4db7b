// What the printer utility program offers the driver's Maintenance page, and its pipe to the
// senders outside the package.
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

// While its dialog is open for a printer, the pipe kUtilityPipePrefix + printer name +
// kUtilityPipeSuffix: message type, local clients only, one message per connection of at most
// kUtilityPipeMessageBytes bytes of UTF-16 text. A sender brackets a print job between its first
// message and kUtilityEndPrintJobWord, so that the utility keeps off the printer meanwhile.
inline constexpr const WCHAR* kUtilityPipePrefix = TEXT("\\\\.\\pipe\\");
inline constexpr const WCHAR* kUtilityPipeSuffix = TEXT("UTnamedpipe");
inline constexpr DWORD kUtilityPipeMessageBytes = 2048;

// The words a message begins with. UpdateStatus is followed by one separator and up to seven
// fields, each ended by '/': main status, error, warning, one not read, head and heater
// temperature in hundredths of a degree, one not read. StartPrintJob is answered, once the
// utility keeps off the printer, with kUtilityPipeMessageBytes bytes that begin with the
// message. Exit ends the pipe; the utility sends kUtilityExitMessage (without a terminator) to
// its own pipe when it closes.
inline constexpr const WCHAR* kUtilityUpdateStatusWord = TEXT("UpdateStatus");
inline constexpr const WCHAR* kUtilityEndPrintJobWord = TEXT("EndPrintJob");
inline constexpr const WCHAR* kUtilityStartPrintJobWord = TEXT("StartPrintJob");
inline constexpr const WCHAR* kUtilityExitWord = TEXT("Exit");
inline constexpr WCHAR kUtilityExitMessage[] = TEXT("Exit/");
