// Page collection: the bands of a page gathered into one buffer, the page records and the
// rotation decision of each page.
#pragma once

#include <windows.h>
#include <prcomoem.h>

#include "render_pdev.h"

// Appends one band to the page buffer and whitens the band; *result becomes TRUE (the band is
// consumed). E_FAIL discards the page collected so far.
HRESULT CollectBand(PDEVOBJ devobj, PBYTE bits, const BITMAPINFOHEADER* header, DWORD callbackId,
                    const IPPARAMS* params, PBYTE* result);

// Opens the next page: a page already open stays the current one.
void OpenPageRecord(PDEVOBJ devobj);
// Closes the current page at the end of its conversion.
void ClosePageRecord(PDEVOBJ devobj);

// 1 when the page opened as the SheetCount-th sheet is turned by 180 degrees on its side.
DWORD DecideRotate180(const PrivateDevmode& dm, const DEVMODEW& publicDm, DWORD sheetCount);

// The record of the page's public orientation, paper and turn.
PageGeometry CurrentGeometry(PDEVOBJ devobj);
