// The pages' access to settings: private settings by name, public DEVMODE fields by their DM_
// bit, and the current paper's place in the printer driver's paper list.
#pragma once

#include <windows.h>

#include "sheet_context.h"

// Bit of SetPublicDevmodeField that marks the form name and the paper size as given in
// dmFields; its value is not read.
inline constexpr DWORD kMarkFormFields = 0x7FFF;

// Fills context->Settings with the named settings; call once before any accessor runs.
void BuildNamedSettingTable(SheetContext* context);

// Copy a named setting out of or into the context's PrivateDevmode. length must be the
// setting's size: STRSAFE_E_INSUFFICIENT_BUFFER otherwise, nothing copied. E_INVALIDARG for a
// name not in the table, E_FAIL without a PrivateDevmode, kNullRecordError without a context,
// E_POINTER without a buffer.
HRESULT GetPrivateSetting(SheetContext* context, const char* name, void* destination, DWORD length);
HRESULT SetPrivateSetting(SheetContext* context, const char* name, const void* source,
                          DWORD length);

// Writes the field's value (SHORT, or DWORD for DM_ICMMETHOD) to *value after putting an
// out-of-range value right in the public record. Fields that cannot be read leave *value
// untouched, so callers preset it. S_OK, or E_POINTER without a context, record or value.
HRESULT GetPublicDevmodeField(SheetContext* context, DWORD field, void* value);

// Writes the field from *value (SHORT; DWORD for DM_ICMMETHOD; the text for DM_FORMNAME; the
// driver's media number for DM_MEDIATYPE) under the context's Lock; dmFields changes only with
// kMarkFormFields. E_FAIL for a field that cannot be set, E_POINTER without a context, record
// or value.
HRESULT SetPublicDevmodeField(SheetContext* context, DWORD field, const void* value);

// The 0-based place in the printer driver's paper list of the paper that paperIndex (a
// dmPaperSize value) names, or -1.
SHORT FindPaperIndex(SheetContext* context, SHORT paperIndex);
