// The conversion of one collected page into the format library's page: placed on the card,
// started, turned upright, adjusted and matched pixel by pixel, handed over whole, ended.
#pragma once

#include <windows.h>
#include <prcomoem.h>

#include "job_header_record.h"
#include "render_pdev.h"

// Runs the page through ZStartPage, ZOutputStrip and ZEndPage(lastPage). FALSE when the
// library lacks a page call, the callback id is unknown, placing fails or ZStartPage refuses
// the page; except after placing fails, a failed page stays open.
BOOL ConvertPage(PDEVOBJ devobj, const BYTE* page, DWORD size, const JobHeader& header,
                 int lastPage);

// Places the source image on the card, centred: a larger source is cut evenly, a smaller one
// gets margins that repeat its third row or column from the edge (when the source row is
// shorter than the card row). 24- and 8-bit images only; FALSE when a buffer is too small.
// *written is card height x card width x pixel bytes.
BOOL CropToPrintableArea(LONG sourceWidth, LONG sourceHeight, LONG cardWidth, LONG cardHeight,
                         int bitsPerPixel, DWORD sourceRowBytes, DWORD cardRowBytes,
                         const BYTE* source, DWORD sourceSize, BYTE* card, DWORD cardSize,
                         DWORD* written);

// Adjusts one pixel by the brightness, contrast and saturation of the page's side through the
// colour library; unchanged when the library lacks ColorAdjustmentN.
void AdjustPixelColor(PDEVOBJ devobj, BYTE* red, BYTE* green, BYTE* blue);

// 1 when the page goes out turned by 180 degrees.
DWORD DecideMirror(const PrivateDevmode& dm, const DEVMODEW& publicDm, DWORD rotate180);
