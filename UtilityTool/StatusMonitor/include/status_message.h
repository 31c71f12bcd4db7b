// The monitor's reading of the status pipe's messages (their words, fields and replies:
// status_monitor_services.h) and what it does with them.
#pragma once

#include "printer_status_map.h"
#include "status_monitor_services.h"
#include "status_record.h"

#include <windows.h>
#include <wide_string.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StatusMessage {
  StatusWord word;
  // The fields that were ended by their '/', at most as many as the word uses.
  std::vector<WideStringView> fields;
  // Every field the word uses was ended by its '/'.
  bool complete = false;
};

// The message in `text` (the characters received; the text ends at the first NUL). None when
// it begins with no word, or a word other than "ExitStatus" has no '/' after it. The fields
// point into `text`.
std::optional<StatusMessage> ParseStatusMessage(WideStringView text);

// The number of fields the word uses.
size_t StatusWordFieldCount(StatusWord word);

// A number field as Windows' 32-bit wcstoul in base 0: leading white space and a sign, "0x"
// hexadecimal, a leading 0 octal, else decimal, up to the first character that does not belong
// to the number; 0 when there is none; 0xFFFFFFFF beyond 32 bits; a minus sign negates modulo
// 2^32.
DWORD StatusNumber(WideStringView field);

// What the server shows, answers and does for one message.
enum class StatusBox { None, RibbonMismatch, UnknownRibbon, EncodingFailed, EncodingTimeout };

struct StatusAction {
  StatusBox box = StatusBox::None;
  StatusReply reply = StatusReply::None;
  // The message's first field: the boxes' caption.
  WideString printerName;
  // A copy of the record for a window thread, when the message starts one.
  std::optional<_PRINT_STAUTS> windowRecord;
  // "ShowStatus" with the show flag set: wait for the printer's window.
  bool waitForWindow = false;
  bool exit = false;
};

// The spooler port name of a printer; empty when it cannot be read.
using PortNameLookup = std::function<WideString(const WideString& printerName)>;
// Whether the machine's spooler has a printer of that name.
using PrinterCheck = std::function<bool(const WideString& printerName)>;

// Applies a parsed message to the records, field by field as they were read: a message cut
// short keeps what it stored, starts no window and gets no answer. A printer name that does
// not fit the record, or that `isPrinter` (when given) does not know, keeps no record and
// starts no window; its boxes and answers stay. The caller shows the box, answers, and then
// starts the window thread with `windowRecord`.
StatusAction ApplyStatusMessage(PrinterStatusMap& records, const StatusMessage& message,
                                const PortNameLookup& portName, const PrinterCheck& isPrinter = {});

// The box texts, by box.
const WCHAR* StatusBoxText(StatusBox box);
// MessageBoxW flags of a box: error icon, system-modal, topmost; OK and Cancel for the ribbon
// question.
UINT StatusBoxFlags(StatusBox box);

// The pipe's name for the program at `programPath`: "\\.\pipe\", the file name without its
// last 6 characters (the "SM.exe" tail) in upper case and cut to 49 characters, "namedpipe".
// A file name of 6 characters or fewer gives an empty prefix.
WideString StatusPipeNameForProgram(WideStringView programPath);
