// The "Print Test" dialog of the Maintenance page: one of the printer's two test cards, sent
// as a RAW spooler job of its own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "print_test_ids.h"

struct SheetContext;

// The dialog's controls.
inline constexpr int kPrintTestText = IDC_PRINT_TEST_TEXT;
inline constexpr int kPrintTestCard = IDC_PRINT_TEST_CARD;
inline constexpr int kPrintTechnologicalCard = IDC_PRINT_TEST_TECHNOLOGICAL_CARD;

// The printer the sheet is for: its full name, the public DEVMODE's device name only when the
// sheet has none (that field holds 31 characters). Empty when neither is known.
void PrintTestPrinterName(const SheetContext& context, WCHAR (&name)[260]);

// Sends `bytes` as the single page of a RAW job "Print Test" on that printer. A step that
// fails skips those that depend on it; those that succeeded are closed. True when every
// step succeeded.
bool SendPrintTestJob(const WCHAR* printerName, std::span<const uint8_t> bytes);

// The command the checked radio button chooses: the Test Card's 16 bytes, the Technological
// Test Card's 4, or none.
std::span<const uint8_t> PrintTestBytes(bool testCard, bool technologicalCard);

// Dialog procedure of the print test template; creation parameter: the page's PageParam.
INT_PTR CALLBACK PrintTestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
