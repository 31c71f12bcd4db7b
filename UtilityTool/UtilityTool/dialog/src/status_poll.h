// The printer's live state in the Printer Info box: the status block read about every three
// seconds, its codes as the status-text file's texts, its temperatures in degrees.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <array>
#include <cstdint>
#include <string>

#include "item_texts.h"
#include "printer_info_state.h"

using PrinterStatusBytes = std::array<uint8_t, 32>;

// The value a busy printer leaves in the error field of the block, in the machine's byte
// order, and the code it then reads as (the field is big-endian).
inline constexpr uint32_t kBusyStatusMarker = 0x00570003;
inline constexpr uint32_t kBusyStatusReadBack = 0x03005700;

// TRUE and the text when the status-text file in the system folder holds a non-empty value
// for the code (section "English", key the code in upper-case hexadecimal); FALSE with the
// text untouched otherwise.
BOOL GetStatusTextFromIni(uint32_t code, WideString* text);

// The error field of a printer without an error, whose warning field then holds the code shown.
inline constexpr uint32_t kNoErrorStatus = 0x45000000;

// The status-text file's text for the code; empty when it has none.
WideString StatusCodeText(uint32_t code);

// The four texts of a status block: temperatures in degrees with two decimals, "No Printer"
// for a code whose class byte is 0, the error's text, or the warning's when there is no error,
// and the busy text of `texts` for the busy marker.
StatusTexts BuildStatusTexts(const PrinterStatusBytes& block, const ItemTextTable& texts);

// Wakes the poll at once. The controls are disabled here, on the waker's thread, so that no
// later disable undoes what a transaction that ends first enables; the woken cycle enables
// them again when it has shown its result.
void WakeStatusPoll(const UtilityDialogState& state);

// Started once when the dialog opens; ends after DialogClosing. Returns 0.
DWORD StatusPollThread(PrinterInfoState& info);
