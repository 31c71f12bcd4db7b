// Fonts and text of user-mode GDI. Included by gdi.h.
#pragma once

#include <winplat/types.h>

// Declares what a program needs to choose a font, measure text and draw it on a device context. A
// LOGFONTW, or the same values passed singly to CreateFontW, describes the wanted font and yields
// an HFONT. The measuring and drawing calls take no font, only the HDC, so the font must be
// selected into it first, and text measured under one font does not fit a layout drawn with
// another.
typedef int* LPINT;

// Counts WCHARs with the terminating null, so a face name has at most 31 characters.
#define LF_FACESIZE 32

typedef struct tagLOGFONTW {
  LONG lfHeight;  // < 0: character height, > 0: cell height, 0: the default
  LONG lfWidth;
  // In tenths of a degree, counterclockwise: 900 makes the text run upwards.
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  // The pitch in the low two bits, ORed with a family in the high four: FIXED_PITCH | FF_MODERN is
  // 0x31.
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT;

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  // Part of tmHeight: tmHeight less this is the character height that a negative lfHeight asks
  // for.
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
// Set for a variable-pitch font, despite its name, so it is the opposite of FIXED_PITCH, which has
// the same value.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// SetTextAlign.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit (6 = 4 + 2), so compare the masked value: (align & TA_CENTER) ==
// TA_CENTER. TA_BASELINE contains TA_BOTTOM likewise.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOutW.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawTextW.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

WINPLAT_API HFONT CreateFontW(int height, int width, int escapement, int orientation,
                              int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                              DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                              DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
WINPLAT_API HFONT CreateFontIndirectW(const LOGFONTW* font);
WINPLAT_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
WINPLAT_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect,
                             LPCWSTR text, UINT count, const INT* dx);
// The text's height; with DT_CALCRECT only measures, setting rect's right and bottom.
WINPLAT_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
WINPLAT_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// fit receives the number of characters that fit in maxExtent, and dx the running width up to each
// of them; size covers the whole string.
WINPLAT_API BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent,
                                       LPINT fit, LPINT dx, LPSIZE size);
WINPLAT_API BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
WINPLAT_API int GetTextFaceW(HDC dc, int count, LPWSTR face);
WINPLAT_API UINT SetTextAlign(HDC dc, UINT align);
WINPLAT_API UINT GetTextAlign(HDC dc);
// These macros replace the bare word everywhere, so a method named DrawText becomes DrawTextW in
// each file that includes this header.
#define CreateFont CreateFontW
#define CreateFontIndirect CreateFontIndirectW
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW
#define DrawText DrawTextW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextMetrics GetTextMetricsW

// The calls' UNICODE names, as Windows' headers define them.
#define GetTextExtentExPoint GetTextExtentExPointW
#define GetTextFace GetTextFaceW
