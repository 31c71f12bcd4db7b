// Strip separation: turns a strip of the page's rows with their ObjectMap bytes into the six
// panel planes of the side being printed (Y, M, C, K and two special panels), lays the special
// panels and the non-print mask over them and appends one row per plane to the job's panel
// files. A side printed in black only with the black settings on sends grey rows, which are
// halftoned into K. The exported ZOutputStrip (format_library.h) runs it on the calling
// thread's job.
#pragma once

#include <windows.h>

#include "job/job_record.h"

// Separates rowCount rows that start at page row firstRow. Colour rows hold blue, green, red
// per pixel, 3 x SourceStride bytes apart; grey rows one byte per pixel (0 black), SourceStride
// bytes apart; objectMap rows are LineWidth bytes apart. The caller's buffers are only read.
// 1 when the strip was written. 0 when the call is out of order (LastError 1), when the page has
// no line buffer (3), when the strip does not fit the page or a buffer is missing (4), or when a
// special plane cannot be built (LastError unchanged; nothing of the strip is written).
int OutputStrip(CRibbon& job, const BYTE* rows, UINT32 firstRow, UINT32 rowCount,
                const BYTE* objectMap);

// The side settings of the current page, by the rule ZStartPage stored them with: the front
// on a one-sided job (Doc.Duplex below 2) and on odd pages, else the back.
const SideSettings& SideInForce(const CRibbon& job);
