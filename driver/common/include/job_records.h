// The records the rendering plug-in hands to the format library: DocSettings once per document,
// PageSettings once per page. The library copies them whole; both layouts are fixed,
// little-endian, and padded only where a field below says so.
#pragma once

#include <windows.h>

#include <cstddef>

#include "private_devmode.h"

#pragma pack(push, 1)

struct DocSettings {
  WCHAR DocumentName[258];  // 0    names the document's printer data key
  WCHAR UserName[258];      // 516
  WORD Duplex;              // 1032 2 or more: two-sided, even pages use the back settings
  BYTE Reserved1034[15];    // 1034
  BYTE ColorFlag;           // 1049 1 for a colour job
  WORD Copies;              // 1050
  WORD Collate;             // 1052 1: copies replayed at the end of the job
  WORD UseBack;             // 1054 2 and 3: both pages of a card go out at the second
  DWORD TotalPages;         // 1056
  SHORT Ribbon;             // 1060 RibbonType
  BYTE RibbonMode;          // 1062
  BYTE RibbonHVal;          // 1063
  SHORT CardType;           // 1064
  BYTE Reserved1066[2];     // 1066
  DWORD ManualEject;        // 1068 1: the card of the last page is not ejected
  BYTE Reserved1072[524];   // 1072
  SHORT LaminatorLeft;      // 1596
  SHORT LaminatorRight;     // 1598
  SHORT LaminatorConfig;    // 1600 0 none, otherwise a laminator packet ends each card
  SHORT Resolution;         // 1602 dpi
  WCHAR PrinterName[512];   // 1604
  SHORT CompressData;       // 2628 non-zero: panel planes LZO-compressed where shorter
  SHORT ColorOrder;         // 2630 0: Y, M, C; otherwise C, M, Y
};
static_assert(offsetof(DocSettings, DocumentName) == 0);
static_assert(offsetof(DocSettings, UserName) == 516);
static_assert(offsetof(DocSettings, Duplex) == 1032);
static_assert(offsetof(DocSettings, Reserved1034) == 1034);
static_assert(offsetof(DocSettings, ColorFlag) == 1049);
static_assert(offsetof(DocSettings, Copies) == 1050);
static_assert(offsetof(DocSettings, Collate) == 1052);
static_assert(offsetof(DocSettings, UseBack) == 1054);
static_assert(offsetof(DocSettings, TotalPages) == 1056);
static_assert(offsetof(DocSettings, Ribbon) == 1060);
static_assert(offsetof(DocSettings, RibbonMode) == 1062);
static_assert(offsetof(DocSettings, RibbonHVal) == 1063);
static_assert(offsetof(DocSettings, CardType) == 1064);
static_assert(offsetof(DocSettings, Reserved1066) == 1066);
static_assert(offsetof(DocSettings, ManualEject) == 1068);
static_assert(offsetof(DocSettings, Reserved1072) == 1072);
static_assert(offsetof(DocSettings, LaminatorLeft) == 1596);
static_assert(offsetof(DocSettings, LaminatorRight) == 1598);
static_assert(offsetof(DocSettings, LaminatorConfig) == 1600);
static_assert(offsetof(DocSettings, Resolution) == 1602);
static_assert(offsetof(DocSettings, PrinterName) == 1604);
static_assert(offsetof(DocSettings, CompressData) == 2628);
static_assert(offsetof(DocSettings, ColorOrder) == 2630);
static_assert(sizeof(DocSettings) == 2632);

struct PageSettings {
  WORD ImageWidth;       // 0    rendered pixels per row
  WORD ImageHeight;      // 2    rendered rows
  BYTE Reserved4[2];     // 4
  BYTE Orientation;      // 6    1 portrait, 2 landscape, as the application asked
  BYTE PlaneIndex;       // 7
  SideSettings Side;     // 8    settings of the face this page is printed on
  WORD Copies;           // 6536
  WORD LineWidth;        // 6538 dots per printed line
  WORD LineCount;        // 6540 printed lines
  BYTE Reserved6542[2];  // 6542
  DWORD Mirror;          // 6544 non-zero: the page is turned
  WORD SourceStride;     // 6548 pixels between two strip rows
  BYTE Reserved6550[2];  // 6550
};
static_assert(offsetof(PageSettings, ImageWidth) == 0);
static_assert(offsetof(PageSettings, ImageHeight) == 2);
static_assert(offsetof(PageSettings, Reserved4) == 4);
static_assert(offsetof(PageSettings, Orientation) == 6);
static_assert(offsetof(PageSettings, PlaneIndex) == 7);
static_assert(offsetof(PageSettings, Side) == 8);
static_assert(offsetof(PageSettings, Copies) == 6536);
static_assert(offsetof(PageSettings, LineWidth) == 6538);
static_assert(offsetof(PageSettings, LineCount) == 6540);
static_assert(offsetof(PageSettings, Reserved6542) == 6542);
static_assert(offsetof(PageSettings, Mirror) == 6544);
static_assert(offsetof(PageSettings, SourceStride) == 6548);
static_assert(offsetof(PageSettings, Reserved6550) == 6550);
static_assert(sizeof(PageSettings) == 6552);

#pragma pack(pop)
