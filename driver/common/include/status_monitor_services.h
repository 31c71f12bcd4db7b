// What the plug-ins rely on of the status monitor program: its pipe, the messages they send
// on it and its replies, and where the program and its files live.
#pragma once

#include <windows.h>

// Duplex, message type; one message per connection, answered or not by the word it starts
// with. The server reads at most kStatusPipeBufferSize bytes, the terminating NUL included.
inline constexpr const WCHAR* kStatusPipeName = TEXT("\\\\.\\pipe\\TLV820namedpipe");
inline constexpr DWORD kStatusPipeBufferSize = 4096;

// The messages of the plug-ins; %s is the printer name. "ExitStatus" is not answered.
inline constexpr const WCHAR* kShowSmFormat = TEXT("ShowSM/%s/");
inline constexpr const WCHAR* kUnshowSmFormat = TEXT("UnshowSM/%s/");
inline constexpr const WCHAR* kShowErrorFormat = TEXT("ShowError/%s/");
inline constexpr const WCHAR* kUnknownRibbonFormat = TEXT("UnknowRbn/%s/");
inline constexpr const WCHAR* kExitStatusMessage = TEXT("ExitStatus");

// A reply is these four characters without a terminator: 8 bytes.
inline constexpr const WCHAR* kStatusReplyOk = TEXT("IDOK");
inline constexpr const WCHAR* kStatusReplyFail = TEXT("FAIL");
inline constexpr DWORD kStatusReplyBytes = 8;

// The program, in the system directory, started at every logon through the Run value.
inline constexpr const WCHAR* kStatusMonitorProgram = TEXT("TLV820SM.exe");
inline constexpr const WCHAR* kStatusMonitorRunValue = TEXT("TLV820");
// Its status texts, in the system directory; the driver only deletes the file.
inline constexpr const WCHAR* kStatusTextFile = TEXT("TLV820StatusStr.ini");
