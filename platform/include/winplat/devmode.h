// The public device mode record of a printer (220 bytes) and the values of its fields.
#pragma once

#include <winplat/types.h>

#include <cstddef>

// Fixes the byte layout of one binary printer record, with the bits and values that go into its
// members. A member counts when its bit in dmFields is set, so a writer sets both and a reader
// tests the bit first. A driver's own data follows the record, and dmSize and dmDriverExtra say
// where that data starts and how long it is. The assertions at the end stop the build when an edit
// moves a member.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// dmFields: which members of the record hold a value.
#define DM_ORIENTATION 0x00000001
// The bits combine with OR: orientation and paper size together give 0x1 | 0x2 = 0x3.
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_SCALE 0x00000010
#define DM_COPIES 0x00000100
#define DM_DEFAULTSOURCE 0x00000200
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_DUPLEX 0x00001000
#define DM_YRESOLUTION 0x00002000
#define DM_TTOPTION 0x00004000
#define DM_COLLATE 0x00008000
#define DM_FORMNAME 0x00010000
#define DM_ICMMETHOD 0x00800000
#define DM_MEDIATYPE 0x02000000

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

// dmPaperSize: a 1-based position in the spooler's form list, or a custom size.
#define DMPAPER_USER 256

#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

#define DMDUP_SIMPLEX 1
// Vertical turns the sheet on its long edge, like a book; horizontal turns it on the short edge,
// like a notepad.
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3

#define DMCOLLATE_FALSE 0

#define DMICMMETHOD_NONE 1
#define DMICMMETHOD_DRIVER 3

// The first value for a driver's own media: n = 0 gives 256, n = 3 gives 259.
#define DMMEDIA_USER 256

#define DMDITHER_NONE 1

// The printer members only; the display members that share their place are not used.
// The natural layout has no padding.
typedef struct _devicemodeW {
  // 32 UTF-16 units, 64 bytes, which puts the next member at 64. With its NUL a name has room for
  // 31 units.
  WCHAR dmDeviceName[CCHDEVICENAME];  // 0
  WORD dmSpecVersion;                 // 64
  WORD dmDriverVersion;               // 66
  // Find the driver's part at the record's address plus dmSize, not plus sizeof, since a record
  // may come from a different header. A copy needs dmSize + dmDriverExtra bytes: 220 + 100 = 320.
  WORD dmSize;                        // 68  bytes of this record
  WORD dmDriverExtra;                 // 70  bytes of the driver's part that follows it
  DWORD dmFields;                     // 72  DM_ bits
  SHORT dmOrientation;                // 76  DMORIENT_
  SHORT dmPaperSize;                  // 78
  // An A4 sheet, 210 by 297 mm, is width 2100 and length 2970. A SHORT ends at 32767, so the
  // longest sheet is 3276.7 mm.
  SHORT dmPaperLength;                // 80  0.1 mm
  SHORT dmPaperWidth;                 // 82  0.1 mm
  SHORT dmScale;                      // 84  percent
  SHORT dmCopies;                     // 86
  SHORT dmDefaultSource;              // 88
  SHORT dmPrintQuality;               // 90  dpi
  SHORT dmColor;                      // 92  DMCOLOR_
  SHORT dmDuplex;                     // 94  DMDUP_
  SHORT dmYResolution;                // 96  dpi
  SHORT dmTTOption;                   // 98
  SHORT dmCollate;                    // 100 DMCOLLATE_
  // Starts at 102 and takes 64 bytes, up to 166. The WORD after it then brings the offset to 168,
  // a multiple of 4, so the DWORDs that follow need no padding.
  WCHAR dmFormName[CCHFORMNAME];      // 102
  WORD dmLogPixels;                   // 166
  DWORD dmBitsPerPel;                 // 168
  DWORD dmPelsWidth;                  // 172
  DWORD dmPelsHeight;                 // 176
  DWORD dmNup;                        // 180
  DWORD dmDisplayFrequency;           // 184
  DWORD dmICMMethod;                  // 188 DMICMMETHOD_
  DWORD dmICMIntent;                  // 192
  DWORD dmMediaType;                  // 196 DMMEDIA_USER + n for a driver's media
  DWORD dmDitherType;                 // 200
  DWORD dmReserved1;                  // 204
  DWORD dmReserved2;                  // 208
  DWORD dmPanningWidth;               // 212
  DWORD dmPanningHeight;              // 216
} DEVMODEW, *PDEVMODEW, *LPDEVMODEW;
// One check per member, so a failed build names the first member that moved.
static_assert(offsetof(DEVMODEW, dmDeviceName) == 0);
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmDriverVersion) == 66);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82);
static_assert(offsetof(DEVMODEW, dmScale) == 84);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmDefaultSource) == 88);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmDuplex) == 94);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(DEVMODEW, dmTTOption) == 98);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmPelsWidth) == 172);
static_assert(offsetof(DEVMODEW, dmPelsHeight) == 176);
static_assert(offsetof(DEVMODEW, dmNup) == 180);
static_assert(offsetof(DEVMODEW, dmDisplayFrequency) == 184);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmICMIntent) == 192);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200);
static_assert(offsetof(DEVMODEW, dmReserved1) == 204);
static_assert(offsetof(DEVMODEW, dmReserved2) == 208);
static_assert(offsetof(DEVMODEW, dmPanningWidth) == 212);
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);
// Catches a member added at the end, which would leave the offsets above unchanged.
static_assert(sizeof(DEVMODEW) == 220);
