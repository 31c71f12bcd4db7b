// User-mode GDI: device contexts, objects, bitmaps and DIBs, blits, palettes, pens, brushes,
// filling and lines. Fonts and text are in gdi_text.h, icons in gdi_icons.h.
#pragma once

#include <winplat/bitmap.h>
#include <winplat/types.h>

#include <cstddef>

// Declares the drawing interface: handles, the records that describe bitmaps, palettes, pens and
// brushes, and the calls that use them. A caller creates an object, selects it into a device
// context, draws, selects the previous object back and then deletes its own. The context carries
// the state between calls: selected objects, colours, modes, origin and clip. Several records have
// fixed byte layouts because they are also read from files or followed by arrays, so their packing
// and sizes are asserted.
typedef DWORD COLORREF;
typedef COLORREF* LPCOLORREF;
typedef struct HRGN__* HRGN;
#ifndef RGB
// Red is in the low byte: RGB(255, 128, 0) is 0x000080FF. The BYTE casts keep an argument out of
// its neighbours' bits, so 256 becomes 0, and the DWORD casts make the shifts unsigned.
#define RGB(r, g, b)                                                          \
  (static_cast<COLORREF>(static_cast<BYTE>(r) |                              \
                         (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) |   \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#endif
#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))
// Its high byte is set, which RGB never produces, so it cannot be mistaken for a colour.
#define CLR_INVALID 0xFFFFFFFF
// Not null: a plain null test misses it.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

#define BI_RLE8 1L
#define BI_RLE4 2L
// Three DWORD masks for red, green and blue follow the 40-byte header.
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
// The colour table then holds WORD indexes into the context's selected palette instead of
// RGBQUADs: 256 entries take 512 bytes, not 1024.
#define DIB_PAL_COLORS 1
// Without this flag CreateDIBitmap leaves the new bitmap's pixels uninitialized.
#define CBM_INIT 0x04L

#pragma pack(push, 1)

// Red comes first here, blue first in RGBQUAD. Copy between the two member by member; a block copy
// swaps red and blue.
typedef struct tagPALETTEENTRY {
  BYTE peRed;    // 0
  BYTE peGreen;  // 1
  BYTE peBlue;   // 2
  BYTE peFlags;  // 3
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;
static_assert(offsetof(PALETTEENTRY, peRed) == 0);
static_assert(offsetof(PALETTEENTRY, peGreen) == 1);
static_assert(offsetof(PALETTEENTRY, peBlue) == 2);
static_assert(offsetof(PALETTEENTRY, peFlags) == 3);
static_assert(sizeof(PALETTEENTRY) == 4);

typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE;
static_assert(sizeof(RGBTRIPLE) == 3);

// A file header, hence the packing to 1: natural alignment would move bfSize from 2 to 4 and make
// the record 16 bytes instead of 14.
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;       // 0: "BM"
  DWORD bfSize;      // 2
  WORD bfReserved1;  // 6
  WORD bfReserved2;  // 8
  // Counted from the start of the file. With a 40-byte info header and 256 colours it is 14 + 40 +
  // 256 * 4 = 1078.
  DWORD bfOffBits;   // 10
} BITMAPFILEHEADER;
static_assert(sizeof(BITMAPFILEHEADER) == 14 && offsetof(BITMAPFILEHEADER, bfOffBits) == 10);

// The older header, recognized by its first DWORD: 12 here, 40 for BITMAPINFOHEADER. Its sizes are
// unsigned WORDs, so a negative height for top-down rows cannot be expressed.
typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;  // 0: 12
  WORD bcWidth;  // 4
  WORD bcHeight;  // 6
  WORD bcPlanes;  // 8
  WORD bcBitCount;  // 10
} BITMAPCOREHEADER, *LPBITMAPCOREHEADER;
static_assert(sizeof(BITMAPCOREHEADER) == 12 && offsetof(BITMAPCOREHEADER, bcBitCount) == 10);

#pragma pack(pop)

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // The first entry of a table whose length depends on the bit depth. Allocate for the real count:
  // 40 + 256 * 4 = 1064 bytes for 8 bits per pixel.
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;
static_assert(offsetof(BITMAPINFO, bmiColors) == 40);

typedef struct tagBITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  // Entries of 3 bytes, not 4: a full table makes 12 + 256 * 3 = 780 bytes.
  RGBTRIPLE bmciColors[1];
} BITMAPCOREINFO;

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Do not use it as the row size of a DIB, whose rows are multiples of 4. Three 24-bit pixels are
  // 9 bytes, which makes 10 here and 12 in a DIB.
  LONG bmWidthBytes;  // bytes of a row, a multiple of 2
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;  // a DIB section's bits, else null
} BITMAP, *PBITMAP, *LPBITMAP;

// Begins with a BITMAP, so GetObjectW can fill either record for a DIB section. The size passed
// chooses which, and the returned byte count tells whether the full record was filled.
typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION;

typedef struct tagLOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  // As many entries as palNumEntries says: 256 of them need 4 + 256 * 4 = 1028 bytes, while sizeof
  // covers just one.
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Read according to lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN,
  // ignored for BS_SOLID.
  ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // The width is in x; y is ignored.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A memory context has its own type, so a test for any context must accept OBJ_DC as well.
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// Takes its colour from the context it is used in, as set by SetDCBrushColor, which saves creating
// a brush per colour.
#define DC_BRUSH 18
#define DC_PEN 19

// Raster operations.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
// The table is the pattern alone, 0xF0. Such codes need no source, which is why PatBlt can take
// them.
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

#define BLACKONWHITE 1
#define WHITEONBLACK 2
// Drops the surplus rows and columns when shrinking; HALFTONE averages them, which is slower but
// smoother.
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_DELETESCANS COLORONCOLOR

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Region kinds (GetClipBox, SelectClipRgn, ...).
#define ERROR 0
// An empty region is still a success; failure is 0, the ERROR above.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// GetDeviceCaps.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
// Meaningful when RASTERCAPS has RC_PALETTE set.
#define SIZEPALETTE 104
#define RC_PALETTE 0x0100

// Device contexts.
WINPLAT_API HDC CreateCompatibleDC(HDC dc);
WINPLAT_API BOOL DeleteDC(HDC dc);
WINPLAT_API int SaveDC(HDC dc);
// A positive value is one that SaveDC returned; a negative one counts back, -1 being the latest
// save. States saved after the restored one are discarded.
WINPLAT_API BOOL RestoreDC(HDC dc, int saved);
// Returns the object that was selected before; keep it and select it back before deleting the new
// one. For a region the result is a region kind instead of a handle.
WINPLAT_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WINPLAT_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// The object must not be selected in a context at this point.
WINPLAT_API BOOL DeleteObject(HGDIOBJ object);
// With a null buffer it returns the size needed.
WINPLAT_API int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
WINPLAT_API DWORD GetObjectType(HGDIOBJ object);
WINPLAT_API HGDIOBJ GetStockObject(int index);
WINPLAT_API int GetDeviceCaps(HDC dc, int index);
WINPLAT_API COLORREF SetBkColor(HDC dc, COLORREF color);
WINPLAT_API COLORREF GetBkColor(HDC dc);
WINPLAT_API COLORREF SetTextColor(HDC dc, COLORREF color);
WINPLAT_API COLORREF GetTextColor(HDC dc);
WINPLAT_API int SetBkMode(HDC dc, int mode);
WINPLAT_API int GetBkMode(HDC dc);
WINPLAT_API COLORREF SetDCBrushColor(HDC dc, COLORREF color);
WINPLAT_API COLORREF SetDCPenColor(HDC dc, COLORREF color);
WINPLAT_API int SetStretchBltMode(HDC dc, int mode);
WINPLAT_API int GetStretchBltMode(HDC dc);
WINPLAT_API BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
WINPLAT_API BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
WINPLAT_API BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
#define GetObject GetObjectW

// Clipping. Regions are rectangles and unions of them.
WINPLAT_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
WINPLAT_API HRGN CreateRectRgnIndirect(const RECT* rect);
// The destination must already be a valid region handle; its old content is replaced. It may be
// one of the sources.
WINPLAT_API int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
WINPLAT_API int GetRgnBox(HRGN region, LPRECT box);
WINPLAT_API BOOL PtInRegion(HRGN region, int x, int y);
// Uses a copy, so the caller still owns the region. A null region removes the clip.
WINPLAT_API int SelectClipRgn(HDC dc, HRGN region);
// Can shrink the clip but not widen it; bracket it with SaveDC and RestoreDC to get the old clip
// back.
WINPLAT_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
WINPLAT_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
WINPLAT_API int GetClipBox(HDC dc, LPRECT box);
WINPLAT_API BOOL PtVisible(HDC dc, int x, int y);

// Bitmaps and DIBs.
WINPLAT_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                 const void* bits);
// Pass the window's context, not a fresh memory context: that one holds a 1 by 1 monochrome
// bitmap, so the result would be monochrome too.
WINPLAT_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Stores the address of the pixels in bits. With a null section that memory belongs to the bitmap
// and goes away with it.
WINPLAT_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                     HANDLE section, DWORD offset);
WINPLAT_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                   const void* bits, const BITMAPINFO* info, UINT usage);
// Works on the DIB section selected in the context, so select the bitmap first.
WINPLAT_API UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
WINPLAT_API UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
WINPLAT_API int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height,
                                  int xSrc, int ySrc, UINT startScan, UINT scanLines,
                                  const void* bits, const BITMAPINFO* info, UINT usage);
WINPLAT_API int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight,
                              int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits,
                              const BITMAPINFO* info, UINT usage, DWORD rop);
// With null bits it fills in the header instead of copying pixels. The bitmap must not be selected
// in a context during the call.
WINPLAT_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                          LPBITMAPINFO info, UINT usage);
// Gives CLR_INVALID for a point outside the clip.
WINPLAT_API COLORREF GetPixel(HDC dc, int x, int y);
WINPLAT_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Blits.
WINPLAT_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc,
                        int ySrc, DWORD rop);
WINPLAT_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source,
                            int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop);
WINPLAT_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Palettes.
WINPLAT_API HPALETTE CreatePalette(const LOGPALETTE* palette);
WINPLAT_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Select the palette first; this maps the one currently selected.
WINPLAT_API UINT RealizePalette(HDC dc);
// Copies up to count entries from index start on and returns how many it copied: 0 for an
// unknown palette, a start past its entries, or a palette without entries (a palette of
// direct colours such as PAL_BGR). A null entries pointer gives the palette's entry count.
WINPLAT_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                   LPPALETTEENTRY entries);

// Pens, brushes, filling and lines.
WINPLAT_API HPEN CreatePen(int style, int width, COLORREF color);
WINPLAT_API HPEN CreatePenIndirect(const LOGPEN* pen);
WINPLAT_API HBRUSH CreateSolidBrush(COLORREF color);
WINPLAT_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
WINPLAT_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
WINPLAT_API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// The right column and bottom row are left out: a rectangle from 0 to 10 fills pixels 0 to 9.
WINPLAT_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINPLAT_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// A second call on the same rectangle restores the pixels.
WINPLAT_API BOOL InvertRect(HDC dc, const RECT* rect);
WINPLAT_API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
WINPLAT_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
WINPLAT_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
WINPLAT_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Draws up to but not including the end point, then makes it the current position, so chained
// calls do not draw a joint twice.
WINPLAT_API BOOL LineTo(HDC dc, int x, int y);
WINPLAT_API BOOL Polyline(HDC dc, const POINT* points, int count);
// Joins the last point to the first and fills the inside with the current brush; Polyline does
// neither.
WINPLAT_API BOOL Polygon(HDC dc, const POINT* points, int count);

#include <winplat/gdi_text.h>
#include <winplat/gdi_icons.h>
