// Details of the form and paper helpers that the setting accessors share.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <optional>
#include <string>
#include <vector>

// Neither null nor INVALID_HANDLE_VALUE.
bool IsUsablePrinter(HANDLE printer);

// The printer driver's paper names, each read within its kPaperNameChars characters. Empty
// when the driver answers a second time with none; nullopt when the printer cannot be read or
// its driver lists no paper.
std::optional<std::vector<WideString>> ReadDriverPaperNames(HANDLE printer);

// Puts name, cut to 31 characters, into the cleared dmFormName.
void PutFormName(DEVMODEW& dm, const WCHAR* name);

// PutFormName, then with a usable printer handle the paper index of the stored name and that
// form's size in 0.1 mm (0 x 0 when there is no such form); without one only a size of 0 x 0.
void PutPublicForm(HANDLE printer, DEVMODEW& dm, const WCHAR* name);
