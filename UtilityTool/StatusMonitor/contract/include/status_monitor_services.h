// What the status monitor program offers the plug-ins and any sender outside the package: its
// pipe, the messages it takes and its replies, and where the program and its texts live.
#pragma once

#include <windows.h>

#include <cstddef>
#include <iterator>

// The program, in the system directory, started at every logon through the Run value.
inline constexpr const WCHAR* kStatusMonitorProgram = TEXT("TLV820SM.exe");
inline constexpr const WCHAR* kStatusMonitorRunValue = TEXT("TLV820");
// Its status texts, in the system directory, one section of them; the driver only deletes the
// file, the printer utility reads it too.
inline constexpr const WCHAR* kStatusTextFile = TEXT("TLV820StatusStr.ini");
inline constexpr const WCHAR* kStatusTextSection = TEXT("English");

// Duplex, message type, local clients only. One message per connection: UTF-16 text up to its
// NUL, at most kStatusMessageBytes bytes with the NUL (a longer one is dropped unread).
inline constexpr const WCHAR* kStatusPipeName = TEXT("\\\\.\\pipe\\TLV820namedpipe");
inline constexpr DWORD kStatusMessageBytes = 4096;

// A message is a word, then its fields, each ended by '/'.
enum class StatusWord {
  UnshowSM,
  ShowSM,
  ShowError,
  UnknowRbn,
  EncodingFailed,
  ShowStatus,
  UpdateStatus,
  EndPrintJob,
  PageEnd,
  SetPtrInfo,
  UpdataBKBoxStatus,
  ExitStatus,
};

// What a message gets back once all its fields came: nothing, kStatusReplyOk, or the user's
// answer to the monitor's question (kStatusReplyOk for OK, else kStatusReplyFail).
enum class StatusReply { None, Ok, BoxAnswer };

struct StatusWordForm {
  StatusWord word;
  const WCHAR* text;
  size_t fields;
  StatusReply reply;
};

// In the order the monitor compares them, each over its own length: "ShowSMX/P/" is ShowSM.
// The first field is the printer's name; "ExitStatus" has none and ends the monitor.
inline constexpr StatusWordForm kStatusWords[] = {
    {StatusWord::UnshowSM, TEXT("UnshowSM"), 1, StatusReply::Ok},
    {StatusWord::ShowSM, TEXT("ShowSM"), 1, StatusReply::Ok},
    {StatusWord::ShowError, TEXT("ShowError"), 1, StatusReply::BoxAnswer},
    {StatusWord::UnknowRbn, TEXT("UnknowRbn"), 1, StatusReply::Ok},
    {StatusWord::EncodingFailed, TEXT("EncodingFailed"), 2, StatusReply::Ok},
    {StatusWord::ShowStatus, TEXT("ShowStatus"), 4, StatusReply::None},
    {StatusWord::UpdateStatus, TEXT("UpdateStatus"), 6, StatusReply::None},
    {StatusWord::EndPrintJob, TEXT("EndPrintJob"), 2, StatusReply::None},
    {StatusWord::PageEnd, TEXT("PageEnd"), 3, StatusReply::None},
    {StatusWord::SetPtrInfo, TEXT("SetPtrInfo"), 8, StatusReply::None},
    {StatusWord::UpdataBKBoxStatus, TEXT("UpdataBKBoxStatus"), 3, StatusReply::None},
    {StatusWord::ExitStatus, TEXT("ExitStatus"), 0, StatusReply::None},
};

constexpr const StatusWordForm& StatusWordFormOf(StatusWord word) {
  return kStatusWords[static_cast<size_t>(word)];
}
constexpr const WCHAR* StatusWordText(StatusWord word) {
  return StatusWordFormOf(word).text;
}

// The plug-ins' messages; %s is the printer name.
inline constexpr const WCHAR* kShowSmFormat = TEXT("ShowSM/%s/");
inline constexpr const WCHAR* kUnshowSmFormat = TEXT("UnshowSM/%s/");
inline constexpr const WCHAR* kShowErrorFormat = TEXT("ShowError/%s/");
inline constexpr const WCHAR* kUnknownRibbonFormat = TEXT("UnknowRbn/%s/");
inline constexpr const WCHAR* kExitStatusMessage = StatusWordText(StatusWord::ExitStatus);

// A reply is four characters without a terminator: 8 bytes.
inline constexpr const WCHAR* kStatusReplyOk = TEXT("IDOK");
inline constexpr const WCHAR* kStatusReplyFail = TEXT("FAIL");
inline constexpr DWORD kStatusReplyBytes = 8;

namespace status_monitor_services {

// The format is the word's text and "/%s/".
constexpr bool IsPrinterNameFormat(const WCHAR* format, StatusWord word) {
  const WCHAR* text = StatusWordText(word);
  while (*text != 0)
    if (*format++ != *text++) return false;
  const WCHAR* tail = TEXT("/%s/");
  do {
    if (*format++ != *tail) return false;
  } while (*tail++ != 0);
  return true;
}

constexpr bool WordsInEnumOrder() {
  for (size_t i = 0; i < std::size(kStatusWords); ++i)
    if (static_cast<size_t>(kStatusWords[i].word) != i) return false;
  return true;
}

}  // namespace status_monitor_services

static_assert(status_monitor_services::WordsInEnumOrder());
static_assert(status_monitor_services::IsPrinterNameFormat(kShowSmFormat, StatusWord::ShowSM));
static_assert(status_monitor_services::IsPrinterNameFormat(kUnshowSmFormat, StatusWord::UnshowSM));
static_assert(status_monitor_services::IsPrinterNameFormat(kShowErrorFormat,
                                                           StatusWord::ShowError));
static_assert(status_monitor_services::IsPrinterNameFormat(kUnknownRibbonFormat,
                                                           StatusWord::UnknowRbn));
