/*
 * Turns a text from the status pipe into a message, applies it to the printer's record and tells
 * the caller what to do next. ParseStatusMessage splits the text into a status word and
 * slash-ended fields, which stay views into the caller's text, so that text must outlive the
 * message. ApplyStatusMessage then updates the record map and returns an action with the reply, a
 * message box or a copy of the record for a window. The box functions supply the wording and flags
 * for that box.
 */
#include "status_message.h"

#include <algorithm>
#include <cstring>
#include <wide_string.h>

namespace {

// Clears the field, then copies at most its size less one characters and the terminator.
template <size_t N>
void SetText(WCHAR (&field)[N], WideStringView text) {
  // Clearing the whole field also removes the rest of a longer earlier text: 12 written over 12345
  // leaves no old digits behind.
  std::memset(field, 0, sizeof(field));
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

void SetDecimal(WCHAR (&field)[kPagesTextChars], LONG value) {
  std::string digits = std::to_string(value);
  SetText(field, WideString(digits.begin(), digits.end()));
}

void SetStatusCodes(_PRINT_STAUTS& record, const std::vector<WideStringView>& fields,
                    size_t first) {
  // The targets stand in the order of the fields. With first = 2, fields[2] goes to errorCode and
  // fields[5] to extraValue; a code whose field has not arrived keeps its old value.
  DWORD* targets[] = {&record.errorCode, &record.mainCode, &record.warningCode, &record.extraValue};
  for (size_t i = 0; i < 4 && first + i < fields.size(); ++i)
    *targets[i] = StatusNumber(fields[first + i]);
}

}  // namespace

size_t StatusWordFieldCount(StatusWord word) {
  return StatusWordFormOf(word).fields;
}

std::optional<StatusMessage> ParseStatusMessage(WideStringView text) {
  // Ends the text at its first null character. Without one, find returns npos and the minimum
  // keeps the whole text.
  text = text.substr(0, std::min(text.size(), text.find(TEXT('\0'))));
  const StatusWordForm* entry = nullptr;
  for (const StatusWordForm& candidate : kStatusWords) {
    // The first entry that matches the start of the text wins, so a word that begins with another
    // word must stand before it in kStatusWords.
    if (text.starts_with(candidate.text)) {
      entry = &candidate;
      break;
    }
  }
  if (!entry) return std::nullopt;
  StatusMessage message{entry->word, {}, false};
  if (entry->fields == 0) {
    message.complete = true;
    return message;
  }
  size_t slash = text.find(TEXT('/'), WideStringView(entry->text).size());
  if (slash == text.npos) return std::nullopt;
  while (message.fields.size() < entry->fields) {
    // A field counts only once a slash closes it. When two fields are expected, /P1/7 yields P1
    // alone and leaves complete false, while /P1/7/ yields both. Two slashes in a row give an
    // empty field.
    size_t end = text.find(TEXT('/'), slash + 1);
    if (end == text.npos) return message;
    message.fields.push_back(text.substr(slash + 1, end - slash - 1));
    slash = end;
  }
  message.complete = true;
  return message;
}

StatusAction ApplyStatusMessage(PrinterStatusMap& records, const StatusMessage& message,
                                const PortNameLookup& portName, const PrinterCheck& isPrinter) {
  StatusAction action;
  if (message.word == StatusWord::ExitStatus) {
    action.exit = true;
    return action;
  }
  if (message.fields.empty()) return action;
  const auto& fields = message.fields;
  action.printerName = WideString(fields[0]);
  // A cut name would name another printer.
  const bool keepsRecord = fields[0].size() < kPrinterNameChars;
  if (message.complete) action.reply = StatusWordFormOf(message.word).reply;

  // This first switch settles the boxes before the map is touched: the two ribbon messages return
  // here, so they neither create a record nor change the order of the kept ones.
  switch (message.word) {
    case StatusWord::ShowError:
      action.box = StatusBox::RibbonMismatch;
      return action;
    case StatusWord::UnknowRbn:
      action.box = StatusBox::UnknownRibbon;
      return action;
    case StatusWord::EncodingFailed:
      // fields[1] is read below, so a message cut short has to leave first.
      if (!message.complete) return action;
      action.box =
          StatusNumber(fields[1]) == 0 ? StatusBox::EncodingFailed : StatusBox::EncodingTimeout;
      break;
    case StatusWord::UpdataBKBoxStatus:
      if (!message.complete) return action;
      break;
    default:
      break;
  }
  // Tested before FindOrCreate, because a refused name could otherwise push a real printer's
  // record out of a full map. An empty isPrinter accepts any name.
  if (!keepsRecord || (isPrinter && !isPrinter(action.printerName))) return action;

  bool created = false;
  _PRINT_STAUTS& record = records.FindOrCreate(fields[0], &created);
  const size_t count = fields.size();
  switch (message.word) {
    case StatusWord::UnshowSM:
    case StatusWord::ShowSM:
      record.showFlag = message.word == StatusWord::ShowSM ? 1 : 0;
      return action;
    case StatusWord::EncodingFailed:
      record.errorCode = kEncoderFailureError;
      record.mainCode = kEncoderFailureMain;
      record.warningCode = kNoWarning;
      record.recordKind = RecordKindUpdateStatus;
      break;
    case StatusWord::ShowStatus:
      // Only a new record is switched to shown; a printer hidden earlier by UnshowSM stays hidden
      // when ShowStatus arrives for its kept record.
      if (created) record.showFlag = 1;
      if (count > 1) record.jobId = StatusNumber(fields[1]);
      if (count > 2) SetText(record.serialText, fields[2]);
      if (count > 3) record.deviceId = StatusNumber(fields[3]);
      // The fields that did arrive are already stored, but an incomplete message sets no
      // windowRecord, so it gives no window anything to show.
      if (!message.complete) return action;
      SetText(record.portName, portName ? portName(action.printerName) : WideString());
      record.errorCode = kNoError;
      record.mainCode = 0;
      record.warningCode = 0;
      record.extraValue = 0;
      record.noErrorFlag = 1;
      record.jobEndedFlag = 0;
      record.recordKind = RecordKindShowStatus;
      action.waitForWindow = record.showFlag == 1;
      break;
    case StatusWord::UpdateStatus:
      if (count > 1) record.jobId = StatusNumber(fields[1]);
      SetStatusCodes(record, fields, 2);
      if (!message.complete) return action;
      record.noErrorFlag = record.errorCode == kNoError ? 1 : 0;
      record.jobEndedFlag = 0;
      record.recordKind = RecordKindUpdateStatus;
      break;
    case StatusWord::EndPrintJob:
      if (count > 1) record.jobId = StatusNumber(fields[1]);
      if (!message.complete) return action;
      record.jobEndedFlag = 1;
      SetText(record.pagesText, TEXT("0"));
      record.recordKind = RecordKindEndPrintJob;
      break;
    case StatusWord::PageEnd:
      if (count > 1) record.jobId = StatusNumber(fields[1]);
      if (count > 2) SetDecimal(record.pagesText, static_cast<LONG>(StatusNumber(fields[2])));
      if (!message.complete) return action;
      record.recordKind = RecordKindPageEnd;
      break;
    case StatusWord::SetPtrInfo:
      if (count > 1) record.jobId = StatusNumber(fields[1]);
      if (count > 2) SetText(record.serialText, fields[2]);
      if (count > 3) record.deviceId = StatusNumber(fields[3]);
      SetStatusCodes(record, fields, 4);
      if (!message.complete) return action;
      // Unlike UpdateStatus, this leaves jobEndedFlag as it was.
      record.noErrorFlag = record.errorCode == kNoError ? 1 : 0;
      record.recordKind = RecordKindSetPtrInfo;
      break;
    case StatusWord::UpdataBKBoxStatus: {
      record.moduleCode = StatusNumber(fields[1]);
      // The field is full without a terminator at 1024 characters.
      std::memset(record.moduleText, 0, sizeof(record.moduleText));
      std::copy_n(fields[2].begin(), std::min(fields[2].size(), kModuleTextChars),
                  record.moduleText);
      record.recordKind = RecordKindModuleStatus;
      break;
    }
    default:
      return action;
  }
  // The action carries a copy, so later messages can change or drop the map's record without
  // affecting it.
  action.windowRecord = record;
  return action;
}

bool OpensStatusWindow(const _PRINT_STAUTS& record) {
  return record.showFlag == 1 || record.errorCode != kNoError ||
         record.warningCode == kAlwaysShownWarning;
}

const WCHAR* StatusBoxText(StatusBox box) {
  switch (box) {
    case StatusBox::RibbonMismatch:
      return TEXT("The Ribbon Type of printer using is not the same with the driver's setting.\r\n")
             TEXT("  You can change the printer's ribbon, and then click the \"OK\" button to ")
             TEXT("continue the print job. Or click \"Cancel\" button to delete the print job.");
    case StatusBox::UnknownRibbon:
      return TEXT("The Driver does not support the type of ribbon that the printer is using. \r\n")
             TEXT(" Please upgrade the printer driver.");
    case StatusBox::EncodingFailed:
      return TEXT("Encoding failed. Check the encoder's status please.");
    case StatusBox::EncodingTimeout:
      return TEXT("Encoding timeout. Check the encoder's status please.");
    case StatusBox::None:
      break;
  }
  return TEXT("");
}

UINT StatusBoxFlags(StatusBox box) {
  const UINT flags = MB_ICONERROR | MB_SYSTEMMODAL | MB_TOPMOST;
  // Only the ribbon mismatch offers a choice: its text explains both OK and Cancel, while the
  // other boxes just inform.
  return box == StatusBox::RibbonMismatch ? flags | MB_OKCANCEL : flags | MB_OK;
}
