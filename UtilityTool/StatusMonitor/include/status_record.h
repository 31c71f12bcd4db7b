// The per-printer status record that the pipe server keeps and hands to the status windows,
// and the values that travel with it.
#pragma once

#include <windows.h>

// A status value: the top byte is the class letter ('E' error, 'W' warning, 'M' main status),
// the lower 24 bits number the status within its class. The monitor's own codes carry the
// letter in the second byte.
using StatusCode = DWORD;

inline constexpr StatusCode kNoError = 0x45000000;
inline constexpr StatusCode kNoWarning = 0x57000000;
// The warning that opens a printer's window even when its show flag is clear.
inline constexpr StatusCode kAlwaysShownWarning = 0x57000405;
inline constexpr StatusCode kConnectionFailedError = 0x00450001;
inline constexpr StatusCode kEncoderFailureError = 0x00450004;
inline constexpr StatusCode kEncoderFailureMain = 0x4D000201;
inline constexpr StatusCode kModuleStatusWarning = 0x004D0001;

// Which message changed a record last.
enum StatusRecordKind : DWORD {
  RecordKindShowStatus = 0,
  RecordKindUpdateStatus = 1,
  RecordKindPageEnd = 2,
  RecordKindEndPrintJob = 3,
  RecordKindSetPtrInfo = 4,
  RecordKindModuleStatus = 5,
};

// Field sizes in characters, terminators included (the module text has none when full).
inline constexpr size_t kPrinterNameChars = 128;
inline constexpr size_t kJobTextChars = 260;
inline constexpr size_t kShortTextChars = 64;
inline constexpr size_t kPagesTextChars = 16;
inline constexpr size_t kSerialTextChars = 16;
inline constexpr size_t kModuleTextChars = 1024;

// A plain value, copied whole. The job-list fields serve the status window's job entries; the
// pipe server leaves them empty. A new record is zero but for its printer name.
struct _PRINT_STAUTS {
  WCHAR printerName[kPrinterNameChars];
  WCHAR jobStatusText[kJobTextChars];
  WCHAR documentName[kJobTextChars];
  WCHAR ownerName[kShortTextChars];
  WCHAR submittedText[kShortTextChars];
  WCHAR pagesText[kPagesTextChars];
  WCHAR portName[kShortTextChars];
  WCHAR serialText[kSerialTextChars];
  DWORD deviceId;
  DWORD jobId;
  StatusCode errorCode;
  StatusCode mainCode;
  StatusCode warningCode;
  DWORD extraValue;
  LONG listRow;
  DWORD noErrorFlag;
  DWORD jobEndedFlag;
  StatusRecordKind recordKind;
  DWORD showFlag;
  DWORD moduleCode;
  WCHAR moduleText[kModuleTextChars];
};

// Whether a record handed to a printer without an open window opens one: always with the show
// flag set, else only for an error or the always-shown warning.
bool OpensStatusWindow(const _PRINT_STAUTS& record);
