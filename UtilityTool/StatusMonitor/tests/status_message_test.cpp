/*
 * Checks how one text message to the monitor becomes a change to a printer's record and a decision
 * on what to show and answer. A text is first parsed into a word and its fields, then applied to a
 * map of records, and the resulting action names the box, the reply and the record for a window,
 * if there is one. The fixture keeps one map through a test and stands in for the spooler with two
 * callbacks, so the order of messages within a test matters. The last tests judge whether a record
 * opens a window and which flags a box has.
 */
#include "status_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <wide_string.h>

namespace {

// Each wide character is cut to a char, which is enough for the ASCII texts printed when a check
// fails.
std::string Narrow(WideStringView text) {
  return std::string(text.begin(), text.end());
}
// Reads up to the terminator, so it suits only fields that have one. The module text can fill its
// field completely and is compared by length instead.
WideString Text(const WCHAR* field) {
  return field;
}

// A word matches as a prefix and its first slash starts the fields, so "ShowSMX/P/" counts as
// ShowSM, while "ShowSM" without a slash and "showsm/P/" match nothing. A field counts only once
// its closing slash is there, an empty one included: "PageEnd//1//" has three. Fields beyond those
// the word takes are dropped, and a NUL ends the text even when the view goes on after it.
TEST(ParseStatusMessage, TakesTheFirstWordThatPrefixesTheTextAndItsFields) {
  struct Case {
    WideString text;
    std::optional<StatusWord> word;
    std::vector<WideString> fields;
    // True when all the fields the word takes are closed. "UpdateStatus/P/1/2/3/4" closes four of
    // its six, so those four are kept and this is false; ExitStatus takes none and is complete at
    // once.
    bool complete;
  } cases[] = {
      {TEXT("ShowSM/V820/"), StatusWord::ShowSM, {TEXT("V820")}, true},
      {TEXT("UnshowSM/V820/"), StatusWord::UnshowSM, {TEXT("V820")}, true},
      {TEXT("ShowSMX/P/"), StatusWord::ShowSM, {TEXT("P")}, true},
      {TEXT("ShowSM/P/extra/"), StatusWord::ShowSM, {TEXT("P")}, true},
      {TEXT("ShowStatus/V820/7/SN123/0x10/"),
       StatusWord::ShowStatus,
       {TEXT("V820"), TEXT("7"), TEXT("SN123"), TEXT("0x10")},
       true},
      {TEXT("UpdateStatus/P/1/2/3/4"),
       StatusWord::UpdateStatus,
       {TEXT("P"), TEXT("1"), TEXT("2"), TEXT("3")},
       false},
      {TEXT("ShowSM/V820"), StatusWord::ShowSM, {}, false},
      {TEXT("PageEnd//1//"), StatusWord::PageEnd, {TEXT(""), TEXT("1"), TEXT("")}, true},
      {TEXT("ExitStatus"), StatusWord::ExitStatus, {}, true},
      {TEXT("ExitStatusX"), StatusWord::ExitStatus, {}, true},
      {WideString(TEXT("ShowSM/A/\0ShowSM/B/"), 19), StatusWord::ShowSM, {TEXT("A")}, true},
      {WideString(TEXT("ShowSM/A\0/"), 10), StatusWord::ShowSM, {}, false},
      {TEXT("ShowSM"), std::nullopt, {}, false},
      {TEXT("showsm/P/"), std::nullopt, {}, false},
      {TEXT("Hello/P/"), std::nullopt, {}, false},
      {TEXT(""), std::nullopt, {}, false},
      {TEXT("UpdataBKBoxStatus/P/0x4B000001/ready/"),
       StatusWord::UpdataBKBoxStatus,
       {TEXT("P"), TEXT("0x4B000001"), TEXT("ready")},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    std::optional<StatusMessage> message = ParseStatusMessage(c.text);
    ASSERT_EQ(message.has_value(), c.word.has_value());
    // Without a message there is nothing more to compare, and reading the empty optional would be
    // undefined.
    if (!message) continue;
    EXPECT_EQ(message->word, *c.word);
    EXPECT_EQ(std::vector<WideString>(message->fields.begin(), message->fields.end()),
              c.fields);
    EXPECT_EQ(message->complete, c.complete);
  }
}

// GoogleTest builds a new fixture for each test, so records and spooler answers do not carry over
// from one test to the next.
class StatusRecords : public ::testing::Test {
 protected:
  StatusAction Apply(WideStringView text) {
    std::optional<StatusMessage> message = ParseStatusMessage(text);
    // EXPECT and a default action instead of ASSERT, because a fatal assertion cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(message) << Narrow(text);
    if (!message) return {};
    return ApplyStatusMessage(
        records_, *message,
        [this](const WideString& printer) {
          // Logging the name lets a test prove that the port was asked for once, or not at all.
          lookedUp_.push_back(printer);
          return port_;
        },
        [this](const WideString& printer) { return !notInSpooler_.contains(printer); });
  }
  // Returns a reference, not a copy. A name without a record fails the test but still gives a
  // zeroed record, so the caller's checks can run on.
  const _PRINT_STAUTS& Record(const WideString& printer) {
    // Static, because the reference returned must outlive the call.
    static const _PRINT_STAUTS none{};
    const _PRINT_STAUTS* record = records_.Find(printer);
    EXPECT_TRUE(record) << Narrow(printer);
    return record ? *record : none;
  }

  PrinterStatusMap records_;
  // What the spooler answers for the port of any printer; empty stands for no port.
  WideString port_ = TEXT("USB001");
  std::vector<WideString> lookedUp_;
  // Names the spooler denies having; any other name counts as an installed printer.
  std::set<WideString> notInSpooler_;
};

TEST_F(StatusRecords, AnsweredWordsGiveTheirBoxesAndReplies) {
  struct Case {
    WideString text;
    StatusBox box;
    StatusReply reply;
    // Each case that names a printer uses a new name, so a kept record shows as exactly one more
    // in the map.
    bool keepsRecord;
  } cases[] = {
      {TEXT("ShowSM/A/"), StatusBox::None, StatusReply::Ok, true},
      {TEXT("UnshowSM/B/"), StatusBox::None, StatusReply::Ok, true},
      {TEXT("ShowError/C/"), StatusBox::RibbonMismatch, StatusReply::BoxAnswer, false},
      {TEXT("UnknowRbn/D/"), StatusBox::UnknownRibbon, StatusReply::Ok, false},
      {TEXT("EncodingFailed/E/0/"), StatusBox::EncodingFailed, StatusReply::Ok, true},
      {TEXT("EncodingFailed/F/abc/"), StatusBox::EncodingFailed, StatusReply::Ok, true},
      {TEXT("EncodingFailed/G/1/"), StatusBox::EncodingTimeout, StatusReply::Ok, true},
      // Cut short: nothing shown, nothing answered.
      {TEXT("ShowError/H"), StatusBox::None, StatusReply::None, false},
      {TEXT("EncodingFailed/I/0"), StatusBox::None, StatusReply::None, false},
      {TEXT("UpdateStatus/J/1/2/3/4/5/"), StatusBox::None, StatusReply::None, true},
      {TEXT("ExitStatus"), StatusBox::None, StatusReply::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    size_t before = records_.size();
    StatusAction action = Apply(c.text);
    EXPECT_EQ(action.box, c.box);
    EXPECT_EQ(action.reply, c.reply);
    EXPECT_EQ(records_.size(), before + (c.keepsRecord ? 1 : 0));
  }
  EXPECT_TRUE(Apply(TEXT("ExitStatus")).exit);
  EXPECT_EQ(Apply(TEXT("ShowError/V820/")).printerName, TEXT("V820"));
}

TEST_F(StatusRecords, ShowFlagComesFromShowSmAndFromShowStatusCreatingTheRecord) {
  // ShowSM changes only the flag: its action has no record for a window.
  EXPECT_FALSE(Apply(TEXT("ShowSM/A/")).windowRecord);
  EXPECT_EQ(Record(TEXT("A")).showFlag, 1u);
  EXPECT_EQ(Text(Record(TEXT("A")).printerName), TEXT("A"));
  Apply(TEXT("UnshowSM/A/"));
  EXPECT_EQ(Record(TEXT("A")).showFlag, 0u);
  // An existing record keeps its flag through "ShowStatus"; a new one gets it set.
  StatusAction kept = Apply(TEXT("ShowStatus/A/1/S/2/"));
  EXPECT_EQ(Record(TEXT("A")).showFlag, 0u);
  EXPECT_FALSE(kept.waitForWindow);
  StatusAction created = Apply(TEXT("ShowStatus/B/1/S/2/"));
  EXPECT_EQ(Record(TEXT("B")).showFlag, 1u);
  EXPECT_TRUE(created.waitForWindow);
  // Names differ in case: two records.
  Apply(TEXT("ShowSM/a/"));
  // Still 0 although "ShowSM/a/" has just set a flag: that one went to the record of the
  // lower-case name.
  EXPECT_EQ(Record(TEXT("A")).showFlag, 0u);
  EXPECT_EQ(records_.size(), 3u);
}

TEST_F(StatusRecords, ShowStatusSetsTheRecordAndThePortFromTheSpooler) {
  // The record starts with stale values, so that each field ShowStatus must reset is seen to
  // change.
  _PRINT_STAUTS& old = records_.FindOrCreate(TEXT("V820"));
  old.errorCode = 0x45000123;
  old.warningCode = 7;
  old.jobEndedFlag = 1;
  // Longer than the serial that replaces it: if the new text were written without its terminator,
  // this field would read "SN123ERIAL".
  std::copy_n(TEXT("LONGSERIAL"), 10, old.serialText);
  std::copy_n(TEXT("OLDPORT"), 7, old.portName);
  StatusAction action = Apply(TEXT("ShowStatus/V820/7/SN123/0x10/"));
  ASSERT_TRUE(action.windowRecord);
  const _PRINT_STAUTS& r = *action.windowRecord;
  EXPECT_EQ(r.jobId, 7u);
  EXPECT_EQ(Text(r.serialText), TEXT("SN123"));
  // The 0x prefix makes the number hexadecimal: 0x10 is 16.
  EXPECT_EQ(r.deviceId, 16u);
  EXPECT_EQ(Text(r.portName), TEXT("USB001"));
  EXPECT_EQ(lookedUp_, std::vector<WideString>{TEXT("V820")});
  EXPECT_EQ(r.errorCode, kNoError);
  EXPECT_EQ(r.mainCode, 0u);
  EXPECT_EQ(r.warningCode, 0u);
  EXPECT_EQ(r.noErrorFlag, 1u);
  EXPECT_EQ(r.jobEndedFlag, 0u);
  EXPECT_EQ(r.recordKind, RecordKindShowStatus);
  // The record handed on for the window matches the stored one byte for byte, so none of the
  // fields may be left out or filled later.
  EXPECT_EQ(std::memcmp(&r, &Record(TEXT("V820")), sizeof(r)), 0);

  port_.clear();
  Apply(TEXT("ShowStatus/V820/7/SN123/0x10/"));
  // An empty answer clears the port saved by the message before; the old "USB001" must not stay.
  EXPECT_EQ(Text(Record(TEXT("V820")).portName), TEXT(""));
}

TEST_F(StatusRecords, EachWordChangesItsFields) {
  const _PRINT_STAUTS* r = nullptr;
  Apply(TEXT("UpdateStatus/P/5/0x45000001/0x4D000002/0x57000003/9/"));
  // Taken once and read after each later message, so this relies on the record staying at its
  // address while it is updated.
  r = &Record(TEXT("P"));
  EXPECT_EQ(r->jobId, 5u);
  EXPECT_EQ(r->errorCode, 0x45000001u);
  EXPECT_EQ(r->mainCode, 0x4D000002u);
  EXPECT_EQ(r->warningCode, 0x57000003u);
  EXPECT_EQ(r->extraValue, 9u);
  EXPECT_EQ(r->noErrorFlag, 0u);
  EXPECT_EQ(r->recordKind, RecordKindUpdateStatus);
  Apply(TEXT("UpdateStatus/P/5/0x45000000/0/0/0/"));
  // The flag follows the error code: 0x45000001 gave 0 above, 0x45000000 gives 1.
  EXPECT_EQ(r->noErrorFlag, 1u);

  Apply(TEXT("PageEnd/P/6/3/"));
  EXPECT_EQ(r->jobId, 6u);
  EXPECT_EQ(Text(r->pagesText), TEXT("3"));
  EXPECT_EQ(r->recordKind, RecordKindPageEnd);
  Apply(TEXT("PageEnd/P/6/-1/"));
  // The page count is kept as the text that came, so "-1" is neither converted nor refused.
  EXPECT_EQ(Text(r->pagesText), TEXT("-1"));

  Apply(TEXT("EndPrintJob/P/8/"));
  EXPECT_EQ(r->jobId, 8u);
  EXPECT_EQ(r->jobEndedFlag, 1u);
  // The end of the job puts the page count back to "0", whatever the last PageEnd left there.
  EXPECT_EQ(Text(r->pagesText), TEXT("0"));
  EXPECT_EQ(r->recordKind, RecordKindEndPrintJob);

  Apply(TEXT("SetPtrInfo/P/9/ABC/010/0x45000000/1/2/3/"));
  EXPECT_EQ(r->jobId, 9u);
  EXPECT_EQ(Text(r->serialText), TEXT("ABC"));
  // A leading 0 makes the number octal: 010 is 8.
  EXPECT_EQ(r->deviceId, 8u);
  EXPECT_EQ(r->errorCode, kNoError);
  EXPECT_EQ(r->mainCode, 1u);
  EXPECT_EQ(r->warningCode, 2u);
  EXPECT_EQ(r->extraValue, 3u);
  EXPECT_EQ(r->noErrorFlag, 1u);
  EXPECT_EQ(r->jobEndedFlag, 1u);  // unchanged
  EXPECT_EQ(r->recordKind, RecordKindSetPtrInfo);

  Apply(TEXT("EncodingFailed/P/1/"));
  // The message has no codes of its own; fixed ones are written, and the record then counts as an
  // ordinary status update. The job id stays the 9 set by SetPtrInfo.
  EXPECT_EQ(r->errorCode, kEncoderFailureError);
  EXPECT_EQ(r->mainCode, kEncoderFailureMain);
  EXPECT_EQ(r->warningCode, kNoWarning);
  EXPECT_EQ(r->recordKind, RecordKindUpdateStatus);
  EXPECT_EQ(r->jobId, 9u);
}

TEST_F(StatusRecords, AMessageCutShortKeepsTheFieldsReadAndStartsNoWindow) {
  Apply(TEXT("UpdateStatus/P/1/0x45000000/0/0/0/"));
  // The final slash is missing, so the 9 is no field: the job id and three codes are stored, the
  // extra value stays 0, and noErrorFlag keeps its 1 despite the new error code.
  StatusAction action = Apply(TEXT("UpdateStatus/P/5/0x45000007/0x4D000001/0x57000405/9"));
  EXPECT_FALSE(action.windowRecord);
  const _PRINT_STAUTS& r = Record(TEXT("P"));
  EXPECT_EQ(r.jobId, 5u);
  EXPECT_EQ(r.errorCode, 0x45000007u);
  EXPECT_EQ(r.mainCode, 0x4D000001u);
  EXPECT_EQ(r.warningCode, 0x57000405u);
  EXPECT_EQ(r.extraValue, 0u);
  EXPECT_EQ(r.noErrorFlag, 1u);  // flags unchanged

  // The record is created by the name alone.
  EXPECT_FALSE(Apply(TEXT("SetPtrInfo/Q/3")).windowRecord);
  // The 3 was never closed by a slash, so only the name was read and the job id keeps its initial
  // 0.
  EXPECT_EQ(Record(TEXT("Q")).jobId, 0u);
  EXPECT_FALSE(Apply(TEXT("ShowStatus/R/3/S")).windowRecord);
  EXPECT_EQ(Record(TEXT("R")).jobId, 3u);
  // A new record gets its show flag from ShowStatus even when the message is cut short, but the
  // port is looked up only for a complete one.
  EXPECT_EQ(Record(TEXT("R")).showFlag, 1u);
  EXPECT_TRUE(lookedUp_.empty());
}

TEST_F(StatusRecords, TextsAreCutToTheirFields) {
  WideString serial(20, TEXT('S'));
  WideString port(80, TEXT('p'));
  port_ = port;
  Apply(TEXT("ShowStatus/P/1/") + serial + TEXT("/2/"));
  // Of 20 characters 15 are kept, and of the 80 of the port 63, so that a terminator still
  // follows.
  EXPECT_EQ(Text(Record(TEXT("P")).serialText), serial.substr(0, 15));
  EXPECT_EQ(Text(Record(TEXT("P")).portName), port.substr(0, 63));
  Apply(TEXT("SetPtrInfo/P/1/") + serial + TEXT("/2/0/0/0/0/"));
  EXPECT_EQ(Text(Record(TEXT("P")).serialText), serial.substr(0, 15));

  // The module text: a long one fills the field without a terminator; a short one later
  // leaves nothing of it.
  Apply(TEXT("UpdataBKBoxStatus/P/0x10/") + WideString(1500, TEXT('m')) + TEXT("/"));
  const _PRINT_STAUTS& r = Record(TEXT("P"));
  EXPECT_EQ(WideString(r.moduleText, kModuleTextChars), WideString(1024, TEXT('m')));
  EXPECT_EQ(r.moduleCode, 16u);
  EXPECT_EQ(r.recordKind, RecordKindModuleStatus);
  Apply(TEXT("UpdataBKBoxStatus/P/1/ok/"));
  // The whole field is compared, not just "ok": the 1022 characters after it must be zero, or the
  // rest of the long text would show up again.
  EXPECT_EQ(WideString(r.moduleText, kModuleTextChars), TEXT("ok") + WideString(1022, TEXT('\0')));
}

TEST_F(StatusRecords, APrinterNameThatDoesNotFitKeepsNoRecord) {
  // The longest name that fits with its terminator; one character more is refused, not cut, since
  // a cut name could be taken for another printer's.
  const WideString fits(127, TEXT('n'));
  const WideString tooLong(128, TEXT('n'));
  StatusAction action = Apply(TEXT("PageEnd/") + fits + TEXT("/1/2/"));
  ASSERT_TRUE(action.windowRecord);
  EXPECT_EQ(Text(action.windowRecord->printerName), fits);

  const WideString words[] = {
      TEXT("ShowSM/"),         TEXT("ShowStatus/"),        TEXT("PageEnd/"),
      TEXT("EncodingFailed/"), TEXT("UpdataBKBoxStatus/"), TEXT("ShowError/")};
  for (const WideString& word : words) {
    SCOPED_TRACE(Narrow(word));
    // One tail serves all these words, because each takes the fields it needs and ignores the
    // rest.
    action = Apply(word + tooLong + TEXT("/1/2/3/4/5/6/7/"));
    EXPECT_FALSE(action.windowRecord);
    EXPECT_FALSE(action.waitForWindow);
    EXPECT_EQ(action.printerName, tooLong);
  }
  EXPECT_EQ(records_.size(), 1u);
  // Without a record the sender still gets its reply and the user the box: only the stored state
  // and the window depend on the name.
  EXPECT_EQ(Apply(TEXT("ShowSM/") + tooLong + TEXT("/")).reply, StatusReply::Ok);
  EXPECT_EQ(Apply(TEXT("EncodingFailed/") + tooLong + TEXT("/0/")).box, StatusBox::EncodingFailed);
}

TEST_F(StatusRecords, ANameTheSpoolerDoesNotHaveIsAnsweredAndKeepsNoRecord) {
  // Here the spooler denies the name, and the outcome is the same as for a name too long: boxes
  // and replies stay, records and windows do not.
  notInSpooler_ = {TEXT("Gone")};
  struct Case {
    WideString text;
    StatusBox box;
    StatusReply reply;
  } cases[] = {
      {TEXT("ShowSM/Gone/"), StatusBox::None, StatusReply::Ok},
      {TEXT("UnshowSM/Gone/"), StatusBox::None, StatusReply::Ok},
      {TEXT("ShowError/Gone/"), StatusBox::RibbonMismatch, StatusReply::BoxAnswer},
      {TEXT("UnknowRbn/Gone/"), StatusBox::UnknownRibbon, StatusReply::Ok},
      {TEXT("EncodingFailed/Gone/0/"), StatusBox::EncodingFailed, StatusReply::Ok},
      {TEXT("ShowStatus/Gone/1/S/2/"), StatusBox::None, StatusReply::None},
      {TEXT("UpdateStatus/Gone/1/0x45000201/0/0/0/"), StatusBox::None, StatusReply::None},
      {TEXT("UpdateStatus/Gone/1/0x45000201/0"), StatusBox::None, StatusReply::None},
      {TEXT("PageEnd/Gone/1/2/"), StatusBox::None, StatusReply::None},
      {TEXT("EndPrintJob/Gone/1/"), StatusBox::None, StatusReply::None},
      {TEXT("SetPtrInfo/Gone/1/S/2/0x45000201/0/0/0/"), StatusBox::None, StatusReply::None},
      {TEXT("UpdataBKBoxStatus/Gone/1/t/"), StatusBox::None, StatusReply::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    StatusAction action = Apply(c.text);
    EXPECT_EQ(action.box, c.box);
    EXPECT_EQ(action.reply, c.reply);
    EXPECT_EQ(action.printerName, TEXT("Gone"));
    EXPECT_FALSE(action.windowRecord);
    EXPECT_FALSE(action.waitForWindow);
  }
  EXPECT_TRUE(records_.empty());
  // ShowStatus was among the cases, so this shows the name is checked before the port is asked
  // for.
  EXPECT_TRUE(lookedUp_.empty());

  // Once the spooler has it, its reports count.
  notInSpooler_.clear();
  EXPECT_TRUE(Apply(TEXT("UpdateStatus/Gone/1/0x45000201/0/0/0/")).windowRecord);
}

TEST_F(StatusRecords, RecordsAreKeptForTheMostRecentNamesOnly) {
  auto name = [](size_t i) {
    const std::string digits = std::to_string(i);
    return TEXT("P") + WideString(digits.begin(), digits.end());
  };
  for (size_t i = 0; i < kKeptPrinterRecords; ++i) Apply(TEXT("ShowSM/") + name(i) + TEXT("/"));
  EXPECT_EQ(records_.size(), kKeptPrinterRecords);
  // A report on the first name makes it the most recent: the second goes in its place.
  Apply(TEXT("PageEnd/") + name(0) + TEXT("/1/2/"));
  // One name more than the map keeps. P0 was just reported on, so P1 is now the oldest and is
  // dropped.
  Apply(TEXT("ShowSM/") + name(kKeptPrinterRecords) + TEXT("/"));
  EXPECT_EQ(records_.size(), kKeptPrinterRecords);
  EXPECT_FALSE(records_.Find(name(1)));
  ASSERT_TRUE(records_.Find(name(0)));
  // The flag from ShowSM and the pages from PageEnd are both there, so P0 was updated in place and
  // not dropped and made anew.
  EXPECT_EQ(Record(name(0)).showFlag, 1u);
  EXPECT_EQ(Text(Record(name(0)).pagesText), TEXT("2"));
  EXPECT_EQ(Record(name(kKeptPrinterRecords)).showFlag, 1u);

  // A flood of new names leaves the last ones.
  for (size_t i = 0; i < 1000; ++i)
    Apply(TEXT("UpdateStatus/") + name(i) + TEXT("/1/0x45000201/0/0/0/"));
  EXPECT_EQ(records_.size(), kKeptPrinterRecords);
  for (size_t i = 1000 - kKeptPrinterRecords; i < 1000; ++i)
    EXPECT_TRUE(records_.Find(name(i))) << Narrow(name(i));
  // The newest name that must be gone. The subtraction needs kKeptPrinterRecords to stay below
  // 1000; raise the flood along with it.
  EXPECT_FALSE(records_.Find(name(1000 - kKeptPrinterRecords - 1)));
}

// A set flag opens the window even without an error. With the flag cleared, an error code other
// than 0x45000000 still opens it, and so does the warning 0x57000405, but not 0x57000406.
// ShowStatus opens it for a new record, whose flag it sets, and not for a hidden one, whose flag
// it leaves.
TEST(ShowRule, FlagAndCodesDecideWhetherARecordOpensAWindow) {
  struct Case {
    const char* what;
    WideString flagMessage;  // empty: none
    WideString report;
    bool opens;
  } cases[] = {
      {"shown, no error", TEXT("ShowSM/P/"), TEXT("UpdateStatus/P/1/0x45000000/0/0/0/"), true},
      {"hidden, no error", TEXT("UnshowSM/P/"), TEXT("UpdateStatus/P/1/0x45000000/0/0/0/"), false},
      {"hidden, an error", TEXT("UnshowSM/P/"), TEXT("UpdateStatus/P/1/0x45000001/0/0/0/"), true},
      {"hidden, the shown warning", TEXT("UnshowSM/P/"),
       TEXT("UpdateStatus/P/1/0x45000000/0/0x57000405/0/"), true},
      {"hidden, another warning", TEXT("UnshowSM/P/"),
       TEXT("UpdateStatus/P/1/0x45000000/0/0x57000406/0/"), false},
      {"no flag, no error", TEXT(""), TEXT("UpdateStatus/P/1/0x45000000/0/0/0/"), false},
      {"no flag, page end", TEXT(""), TEXT("PageEnd/P/1/1/"), true},
      {"no flag, job end", TEXT(""), TEXT("EndPrintJob/P/1/"), true},
      {"hidden, encoder", TEXT("UnshowSM/P/"), TEXT("EncodingFailed/P/0/"), true},
      {"hidden, after show status", TEXT("UnshowSM/P/"), TEXT("ShowStatus/P/1/S/0/"), false},
      {"no flag, show status", TEXT(""), TEXT("ShowStatus/P/1/S/0/"), true},
      {"hidden, printer info error", TEXT("UnshowSM/P/"),
       TEXT("SetPtrInfo/P/1/S/0/0x45000002/0/0/0/"), true},
      {"hidden, module status", TEXT("UnshowSM/P/"), TEXT("UpdataBKBoxStatus/P/1/t/"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterStatusMap records;
    // Each case has its own map, so a flag is there only if this message set it. No port lookup is
    // given, and the result is read unchecked, so the texts in the table must parse.
    if (!c.flagMessage.empty()) ApplyStatusMessage(records, *ParseStatusMessage(c.flagMessage), {});
    StatusAction action = ApplyStatusMessage(records, *ParseStatusMessage(c.report), {});
    // Each report must be complete, since one cut short gives no record to judge.
    ASSERT_TRUE(action.windowRecord);
    EXPECT_EQ(OpensStatusWindow(*action.windowRecord), c.opens);
  }
}

TEST(StatusBoxes, Flags) {
  // The lowest bit is MB_OKCANCEL: the ribbon mismatch, whose answer goes back to the sender,
  // offers a choice, while the two boxes below have OK alone.
  EXPECT_EQ(StatusBoxFlags(StatusBox::RibbonMismatch), 0x41011u);
  EXPECT_EQ(StatusBoxFlags(StatusBox::UnknownRibbon), 0x41010u);
  EXPECT_EQ(StatusBoxFlags(StatusBox::EncodingTimeout), 0x41010u);
}

}  // namespace
