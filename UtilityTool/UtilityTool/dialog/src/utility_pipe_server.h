// The server of the utility's own pipe (its words: utility_services.h): a sender outside the
// package brackets a print job between its first message and "EndPrintJob", so that the
// utility keeps off the printer meanwhile, and may pass the printer's status.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "printer_info_state.h"
#include "utility_services.h"

// The pipe's name for a printer.
WideString UtilityPipeNameOf(const WideString& printerName);

// A number field as an unsigned 32-bit value: blanks skipped, optional sign, base from the
// text (0x hexadecimal, a leading 0 octal, else decimal); a negative number wraps, a number
// too large gives 0xFFFFFFFF, a field without digits 0.
uint32_t ReadUnsigned32(WideStringView text);

// Applies the fields of an "UpdateStatus" message (the text after the word and its separator)
// to the status texts, up to the first field without its "/".
void ApplyUpdateStatus(PrinterInfoState& info, WideStringView fields);

// Serves the pipe until "Exit"; started once when the dialog opens. Returns 0.
DWORD UtilityPipeServerThread(PrinterInfoState& info);

// Writes "Exit/" to the pipe, waiting up to 20 s for a client that holds it. TRUE when it was
// written. On the dialog thread, messages sent to the dialog are handled while it waits.
BOOL StopUtilityPipeServer(PrinterInfoState& info);
