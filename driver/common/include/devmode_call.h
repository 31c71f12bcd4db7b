// The DevMode call of both plug-ins: the private part's size, defaults, conversion, validation
// and merge, and the public DEVMODE fields kept in step with it.
#pragma once

#include <windows.h>
#include <prcomoem.h>

#include <cstddef>

#include "private_devmode.h"

// The DevMode handler of both plug-ins. S_OK; E_FAIL with ERROR_INVALID_PARAMETER and
// nothing changed for a null record or a mode outside OEMDM_SIZE..OEMDM_MERGE.
HRESULT HandleOemDevMode(DWORD mode, POEMDMPARAM param);

// Copies a record of our signature (at most the smaller of the two sizes) and stamps the
// current header; a record of another signature gives out the defaults. 0 when a record is
// missing, else 1.
int ConvertPrivateDevmode(HANDLE printer, const PrivateDevmode* in, PrivateDevmode* out);
// The same, reading no more than inBlockBytes of the input, whatever its Size says.
int ConvertPrivateDevmode(HANDLE printer, const PrivateDevmode* in, PrivateDevmode* out,
                          size_t inBlockBytes);

// Replaces every out-of-range value in place. S_OK, or kNullRecordError for a null record.
HRESULT ValidatePrivateDevmode(PrivateDevmode* dm);

// Gives a public record the driver's defaults, with the fallback card form; its paper index
// and size come from the spooler only with a usable printer handle. Always 0.
int SetPublicDevmodeDefaults(HANDLE printer, DEVMODEW* dm);
