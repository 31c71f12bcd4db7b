// HID parser calls over a device's preparsed data.
#pragma once

#include <windows.h>
#include <hidusage.h>

// Describes a HID device's reports to code that holds its opaque preparsed data. HidP_GetCaps
// comes first: its counts tell how many elements the arrays for HidP_GetButtonCaps and
// HidP_GetValueCaps need for each report type. Each element then describes one usage or a range of
// usages, through a union that its IsRange flag selects.
typedef LONG NTSTATUS;
typedef struct _HIDP_PREPARSED_DATA* PHIDP_PREPARSED_DATA;

typedef enum _HIDP_REPORT_TYPE { HidP_Input, HidP_Output, HidP_Feature } HIDP_REPORT_TYPE;

// Not zero, so results must be compared with this name. The error codes have the top bit set and
// are negative as NTSTATUS.
#define HIDP_STATUS_SUCCESS static_cast<NTSTATUS>(0x00110000)
#define HIDP_STATUS_INVALID_REPORT_TYPE static_cast<NTSTATUS>(0xC0110002)
#define HIDP_STATUS_INVALID_PREPARSED_DATA static_cast<NTSTATUS>(0xC0110001)
#define HIDP_STATUS_BUFFER_TOO_SMALL static_cast<NTSTATUS>(0xC0110007)

typedef struct _HIDP_CAPS {
  USAGE Usage;
  USAGE UsagePage;
  // The three lengths are in bytes and include the report ID byte at the front.
  USHORT InputReportByteLength;
  USHORT OutputReportByteLength;
  USHORT FeatureReportByteLength;
  USHORT Reserved[17];
  USHORT NumberLinkCollectionNodes;
  USHORT NumberInputButtonCaps;
  USHORT NumberInputValueCaps;
  USHORT NumberInputDataIndices;
  USHORT NumberOutputButtonCaps;
  USHORT NumberOutputValueCaps;
  USHORT NumberOutputDataIndices;
  USHORT NumberFeatureButtonCaps;
  USHORT NumberFeatureValueCaps;
  USHORT NumberFeatureDataIndices;
} HIDP_CAPS, *PHIDP_CAPS;

typedef struct _HIDP_RANGE {
  USAGE UsageMin, UsageMax;
  USHORT StringMin, StringMax;
  USHORT DesignatorMin, DesignatorMax;
  USHORT DataIndexMin, DataIndexMax;
} HIDP_RANGE;

// Matches HIDP_RANGE field for field, the reserved members taking the places of the maxima, so
// Usage lies over UsageMin and DataIndex over DataIndexMin.
typedef struct _HIDP_NOT_RANGE {
  USAGE Usage, Reserved1;
  USHORT StringIndex, Reserved2;
  USHORT DesignatorIndex, Reserved3;
  USHORT DataIndex, Reserved4;
} HIDP_NOT_RANGE;

typedef struct _HIDP_BUTTON_CAPS {
  USAGE UsagePage;
  UCHAR ReportID;
  BOOLEAN IsAlias;
  USHORT BitField;
  USHORT LinkCollection;
  USAGE LinkUsage;
  USAGE LinkUsagePage;
  // Read before the union: Range is valid when set, NotRange when clear.
  BOOLEAN IsRange;
  BOOLEAN IsStringRange;
  BOOLEAN IsDesignatorRange;
  BOOLEAN IsAbsolute;
  ULONG Reserved[10];
  union {
    HIDP_RANGE Range;
    HIDP_NOT_RANGE NotRange;
  };
} HIDP_BUTTON_CAPS, *PHIDP_BUTTON_CAPS;

typedef struct _HIDP_VALUE_CAPS {
  USAGE UsagePage;
  UCHAR ReportID;
  BOOLEAN IsAlias;
  USHORT BitField;
  USHORT LinkCollection;
  USAGE LinkUsage;
  USAGE LinkUsagePage;
  BOOLEAN IsRange;
  BOOLEAN IsStringRange;
  BOOLEAN IsDesignatorRange;
  BOOLEAN IsAbsolute;
  BOOLEAN HasNull;
  UCHAR Reserved;
  // Bits of one value; ReportCount tells how many follow each other. 8 bits with a count of 4 take
  // 32 bits of the report.
  USHORT BitSize;
  USHORT ReportCount;
  USHORT Reserved2[5];
  ULONG UnitsExp;
  ULONG Units;
  LONG LogicalMin, LogicalMax;
  LONG PhysicalMin, PhysicalMax;
  union {
    HIDP_RANGE Range;
    HIDP_NOT_RANGE NotRange;
  };
} HIDP_VALUE_CAPS, *PHIDP_VALUE_CAPS;

WINPLAT_API NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA data, PHIDP_CAPS caps);
// *length counts elements, not bytes: the array's capacity going in, the number filled in coming
// out.
WINPLAT_API NTSTATUS HidP_GetButtonCaps(HIDP_REPORT_TYPE type, PHIDP_BUTTON_CAPS caps,
                                        PUSHORT length, PHIDP_PREPARSED_DATA data);
WINPLAT_API NTSTATUS HidP_GetValueCaps(HIDP_REPORT_TYPE type, PHIDP_VALUE_CAPS caps,
                                       PUSHORT length, PHIDP_PREPARSED_DATA data);
WINPLAT_API ULONG HidP_MaxUsageListLength(HIDP_REPORT_TYPE type, USAGE usage_page,
                                          PHIDP_PREPARSED_DATA data);
