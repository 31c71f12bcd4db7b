// The customer characters: a short text the printer keeps with whether it is shown and how it
// is placed, read when the dialog opens and on the refresh button, written in Service mode.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <cstdint>
#include <string>

#include "printer_info_state.h"

// The longest text the record takes, in bytes of the ANSI code page.
inline constexpr size_t kCustomerCharactersLimit = 26;
inline constexpr const WCHAR* kProgramTitle = TEXT("TLV820 UtilityTool");
inline constexpr const WCHAR* kCustomerCharactersTooLong =
    TEXT("Length of customer characters can not more than 26");

// The text in the ANSI code page.
std::string ToAnsi(const WideString& text);

// A zeroed record with the combo selections (a missing selection as 0) and the text. A text
// the 26-byte field cannot hold with its terminator keeps its first whole characters that fit
// in 25 bytes.
CustomerCharactersRecord BuildCustomerCharactersRecord(int visibility, int placement,
                                                       const WideString& text);
// The record's text, up to its first zero byte.
WideString CustomerCharactersText(const CustomerCharactersRecord& record);

// The controls of the modify state: the save and cancel buttons shown instead of "Modify",
// the combos enabled, the edit writable; and back. Callable from any thread.
void EnterModifyState(HWND dialog);
void LeaveModifyState(HWND dialog);

// Starts ReadCustomerCharactersThread: marks it running and disables the controls on the
// caller's thread first. FALSE when no thread could start.
BOOL StartCustomerCharactersRead(const std::shared_ptr<PrinterInfoState>& info);
// Reads the record into the dialog's copy and the controls; started by
// StartCustomerCharactersRead. Returns 0.
DWORD ReadCustomerCharactersThread(PrinterInfoState& info);
// Writes the record and ends the change, which restarts the printer. Returns 0.
DWORD WriteCustomerCharactersThread(PrinterInfoState& info, const CustomerCharactersRecord& record);
