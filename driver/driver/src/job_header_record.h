// The block the plug-in builds for every page it hands over: what the format library needs of
// the document (Doc) and of the card side the page is printed on (Side).
#pragma once

#include <windows.h>

#include <cstddef>

#include "job_records.h"

// 'PELN' with its first letter in the most significant byte, at the start and at the end.
inline constexpr DWORD kJobHeaderMagic = 0x50454C4E;
inline constexpr int kJobHeaderNameBytes = 256;

#pragma pack(push, 1)

struct JobHeader {
  DWORD Magic;                          // 0    kJobHeaderMagic
  BYTE ColorLetter;                     // 4    'C' colour job, 'M' monochrome
  BYTE Reserved5[7];                    // 5
  DWORD DocumentNameLength;             // 12   characters in Doc.DocumentName
  BYTE Reserved16[4];                   // 16
  INT32 CardType;                       // 20
  BYTE Landscape;                       // 24   1 when the public orientation is not portrait
  BYTE ColorFlag;                       // 25
  BYTE Reserved26[6];                   // 26
  DWORD Flip;                           // 32   1: the side block asks for a 180-degree turn
  BYTE Reserved36[4];                   // 36
  INT32 Copies;                         // 40
  INT32 Collate;                        // 44
  INT32 PaperWidth;                     // 48   600-dpi dots
  INT32 PaperLength;                    // 52   600-dpi dots
  WORD Reserved56[4];                   // 56
  BYTE Reserved64[8];                   // 64
  WORD PageRecordCount;                 // 72   0 on the first page, else the page number
  BYTE Reserved74[2];                   // 74
  DocSettings Doc;                      // 76
  SideSettings Side;                    // 2708 all zero when no side rule applies
  DWORD JobId;                          // 9236
  char DeviceName[kJobHeaderNameBytes]; // 9240 OEM code page
  char PrinterName[kJobHeaderNameBytes];// 9496 OEM code page
  BYTE Reserved9752[4];                 // 9752
  DWORD EndMagic;                       // 9756 kJobHeaderMagic
};
static_assert(offsetof(JobHeader, Magic) == 0);
static_assert(offsetof(JobHeader, ColorLetter) == 4);
static_assert(offsetof(JobHeader, Reserved5) == 5);
static_assert(offsetof(JobHeader, DocumentNameLength) == 12);
static_assert(offsetof(JobHeader, Reserved16) == 16);
static_assert(offsetof(JobHeader, CardType) == 20);
static_assert(offsetof(JobHeader, Landscape) == 24);
static_assert(offsetof(JobHeader, ColorFlag) == 25);
static_assert(offsetof(JobHeader, Reserved26) == 26);
static_assert(offsetof(JobHeader, Flip) == 32);
static_assert(offsetof(JobHeader, Reserved36) == 36);
static_assert(offsetof(JobHeader, Copies) == 40);
static_assert(offsetof(JobHeader, Collate) == 44);
static_assert(offsetof(JobHeader, PaperWidth) == 48);
static_assert(offsetof(JobHeader, PaperLength) == 52);
static_assert(offsetof(JobHeader, Reserved56) == 56);
static_assert(offsetof(JobHeader, Reserved64) == 64);
static_assert(offsetof(JobHeader, PageRecordCount) == 72);
static_assert(offsetof(JobHeader, Reserved74) == 74);
static_assert(offsetof(JobHeader, Doc) == 76);
static_assert(offsetof(JobHeader, Side) == 2708);
static_assert(offsetof(JobHeader, JobId) == 9236);
static_assert(offsetof(JobHeader, DeviceName) == 9240);
static_assert(offsetof(JobHeader, PrinterName) == 9496);
static_assert(offsetof(JobHeader, Reserved9752) == 9752);
static_assert(offsetof(JobHeader, EndMagic) == 9756);
static_assert(sizeof(JobHeader) == 9760);

#pragma pack(pop)
