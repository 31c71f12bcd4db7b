#include "status_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

std::string Narrow(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}
std::u16string Text(const WCHAR* field) {
  return field;
}

TEST(ParseStatusMessage, TakesTheFirstWordThatPrefixesTheTextAndItsFields) {
  struct Case {
    std::u16string text;
    std::optional<StatusWord> word;
    std::vector<std::u16string> fields;
    bool complete;
  } cases[] = {
      {u"ShowSM/V820/", StatusWord::ShowSM, {u"V820"}, true},
      {u"UnshowSM/V820/", StatusWord::UnshowSM, {u"V820"}, true},
      {u"ShowSMX/P/", StatusWord::ShowSM, {u"P"}, true},
      {u"ShowSM/P/extra/", StatusWord::ShowSM, {u"P"}, true},
      {u"ShowStatus/V820/7/SN123/0x10/",
       StatusWord::ShowStatus,
       {u"V820", u"7", u"SN123", u"0x10"},
       true},
      {u"UpdateStatus/P/1/2/3/4", StatusWord::UpdateStatus, {u"P", u"1", u"2", u"3"}, false},
      {u"ShowSM/V820", StatusWord::ShowSM, {}, false},
      {u"PageEnd//1//", StatusWord::PageEnd, {u"", u"1", u""}, true},
      {u"ExitStatus", StatusWord::ExitStatus, {}, true},
      {u"ExitStatusX", StatusWord::ExitStatus, {}, true},
      {std::u16string(u"ShowSM/A/\0ShowSM/B/", 19), StatusWord::ShowSM, {u"A"}, true},
      {std::u16string(u"ShowSM/A\0/", 10), StatusWord::ShowSM, {}, false},
      {u"ShowSM", std::nullopt, {}, false},
      {u"showsm/P/", std::nullopt, {}, false},
      {u"Hello/P/", std::nullopt, {}, false},
      {u"", std::nullopt, {}, false},
      {u"UpdataBKBoxStatus/P/0x4B000001/ready/",
       StatusWord::UpdataBKBoxStatus,
       {u"P", u"0x4B000001", u"ready"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    std::optional<StatusMessage> message = ParseStatusMessage(c.text);
    ASSERT_EQ(message.has_value(), c.word.has_value());
    if (!message) continue;
    EXPECT_EQ(message->word, *c.word);
    EXPECT_EQ(std::vector<std::u16string>(message->fields.begin(), message->fields.end()),
              c.fields);
    EXPECT_EQ(message->complete, c.complete);
  }
}

class StatusRecords : public ::testing::Test {
 protected:
  StatusAction Apply(std::u16string_view text) {
    std::optional<StatusMessage> message = ParseStatusMessage(text);
    EXPECT_TRUE(message) << Narrow(text);
    if (!message) return {};
    return ApplyStatusMessage(
        records_, *message,
        [this](const std::u16string& printer) {
          lookedUp_.push_back(printer);
          return port_;
        },
        [this](const std::u16string& printer) { return !notInSpooler_.contains(printer); });
  }
  const _PRINT_STAUTS& Record(const std::u16string& printer) {
    static const _PRINT_STAUTS none{};
    const _PRINT_STAUTS* record = records_.Find(printer);
    EXPECT_TRUE(record) << Narrow(printer);
    return record ? *record : none;
  }

  PrinterStatusMap records_;
  std::u16string port_ = u"USB001";
  std::vector<std::u16string> lookedUp_;
  std::set<std::u16string> notInSpooler_;
};

TEST_F(StatusRecords, AnsweredWordsGiveTheirBoxesAndReplies) {
  struct Case {
    std::u16string text;
    StatusBox box;
    StatusReply reply;
    bool keepsRecord;
  } cases[] = {
      {u"ShowSM/A/", StatusBox::None, StatusReply::Ok, true},
      {u"UnshowSM/B/", StatusBox::None, StatusReply::Ok, true},
      {u"ShowError/C/", StatusBox::RibbonMismatch, StatusReply::BoxAnswer, false},
      {u"UnknowRbn/D/", StatusBox::UnknownRibbon, StatusReply::Ok, false},
      {u"EncodingFailed/E/0/", StatusBox::EncodingFailed, StatusReply::Ok, true},
      {u"EncodingFailed/F/abc/", StatusBox::EncodingFailed, StatusReply::Ok, true},
      {u"EncodingFailed/G/1/", StatusBox::EncodingTimeout, StatusReply::Ok, true},
      // Cut short: nothing shown, nothing answered.
      {u"ShowError/H", StatusBox::None, StatusReply::None, false},
      {u"EncodingFailed/I/0", StatusBox::None, StatusReply::None, false},
      {u"UpdateStatus/J/1/2/3/4/5/", StatusBox::None, StatusReply::None, true},
      {u"ExitStatus", StatusBox::None, StatusReply::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    size_t before = records_.size();
    StatusAction action = Apply(c.text);
    EXPECT_EQ(action.box, c.box);
    EXPECT_EQ(action.reply, c.reply);
    EXPECT_EQ(records_.size(), before + (c.keepsRecord ? 1 : 0));
  }
  EXPECT_TRUE(Apply(u"ExitStatus").exit);
  EXPECT_EQ(Apply(u"ShowError/V820/").printerName, u"V820");
}

TEST_F(StatusRecords, ShowFlagComesFromShowSmAndFromShowStatusCreatingTheRecord) {
  EXPECT_FALSE(Apply(u"ShowSM/A/").windowRecord);
  EXPECT_EQ(Record(u"A").showFlag, 1u);
  EXPECT_EQ(Text(Record(u"A").printerName), u"A");
  Apply(u"UnshowSM/A/");
  EXPECT_EQ(Record(u"A").showFlag, 0u);
  // An existing record keeps its flag through "ShowStatus"; a new one gets it set.
  StatusAction kept = Apply(u"ShowStatus/A/1/S/2/");
  EXPECT_EQ(Record(u"A").showFlag, 0u);
  EXPECT_FALSE(kept.waitForWindow);
  StatusAction created = Apply(u"ShowStatus/B/1/S/2/");
  EXPECT_EQ(Record(u"B").showFlag, 1u);
  EXPECT_TRUE(created.waitForWindow);
  // Names differ in case: two records.
  Apply(u"ShowSM/a/");
  EXPECT_EQ(Record(u"A").showFlag, 0u);
  EXPECT_EQ(records_.size(), 3u);
}

TEST_F(StatusRecords, ShowStatusSetsTheRecordAndThePortFromTheSpooler) {
  _PRINT_STAUTS& old = records_.FindOrCreate(u"V820");
  old.errorCode = 0x45000123;
  old.warningCode = 7;
  old.jobEndedFlag = 1;
  std::copy_n(u"LONGSERIAL", 10, old.serialText);
  std::copy_n(u"OLDPORT", 7, old.portName);
  StatusAction action = Apply(u"ShowStatus/V820/7/SN123/0x10/");
  ASSERT_TRUE(action.windowRecord);
  const _PRINT_STAUTS& r = *action.windowRecord;
  EXPECT_EQ(r.jobId, 7u);
  EXPECT_EQ(Text(r.serialText), u"SN123");
  EXPECT_EQ(r.deviceId, 16u);
  EXPECT_EQ(Text(r.portName), u"USB001");
  EXPECT_EQ(lookedUp_, std::vector<std::u16string>{u"V820"});
  EXPECT_EQ(r.errorCode, kNoError);
  EXPECT_EQ(r.mainCode, 0u);
  EXPECT_EQ(r.warningCode, 0u);
  EXPECT_EQ(r.noErrorFlag, 1u);
  EXPECT_EQ(r.jobEndedFlag, 0u);
  EXPECT_EQ(r.recordKind, RecordKindShowStatus);
  EXPECT_EQ(std::memcmp(&r, &Record(u"V820"), sizeof(r)), 0);

  port_.clear();
  Apply(u"ShowStatus/V820/7/SN123/0x10/");
  EXPECT_EQ(Text(Record(u"V820").portName), u"");
}

TEST_F(StatusRecords, EachWordChangesItsFields) {
  const _PRINT_STAUTS* r = nullptr;
  Apply(u"UpdateStatus/P/5/0x45000001/0x4D000002/0x57000003/9/");
  r = &Record(u"P");
  EXPECT_EQ(r->jobId, 5u);
  EXPECT_EQ(r->errorCode, 0x45000001u);
  EXPECT_EQ(r->mainCode, 0x4D000002u);
  EXPECT_EQ(r->warningCode, 0x57000003u);
  EXPECT_EQ(r->extraValue, 9u);
  EXPECT_EQ(r->noErrorFlag, 0u);
  EXPECT_EQ(r->recordKind, RecordKindUpdateStatus);
  Apply(u"UpdateStatus/P/5/0x45000000/0/0/0/");
  EXPECT_EQ(r->noErrorFlag, 1u);

  Apply(u"PageEnd/P/6/3/");
  EXPECT_EQ(r->jobId, 6u);
  EXPECT_EQ(Text(r->pagesText), u"3");
  EXPECT_EQ(r->recordKind, RecordKindPageEnd);
  Apply(u"PageEnd/P/6/-1/");
  EXPECT_EQ(Text(r->pagesText), u"-1");

  Apply(u"EndPrintJob/P/8/");
  EXPECT_EQ(r->jobId, 8u);
  EXPECT_EQ(r->jobEndedFlag, 1u);
  EXPECT_EQ(Text(r->pagesText), u"0");
  EXPECT_EQ(r->recordKind, RecordKindEndPrintJob);

  Apply(u"SetPtrInfo/P/9/ABC/010/0x45000000/1/2/3/");
  EXPECT_EQ(r->jobId, 9u);
  EXPECT_EQ(Text(r->serialText), u"ABC");
  EXPECT_EQ(r->deviceId, 8u);
  EXPECT_EQ(r->errorCode, kNoError);
  EXPECT_EQ(r->mainCode, 1u);
  EXPECT_EQ(r->warningCode, 2u);
  EXPECT_EQ(r->extraValue, 3u);
  EXPECT_EQ(r->noErrorFlag, 1u);
  EXPECT_EQ(r->jobEndedFlag, 1u);  // unchanged
  EXPECT_EQ(r->recordKind, RecordKindSetPtrInfo);

  Apply(u"EncodingFailed/P/1/");
  EXPECT_EQ(r->errorCode, kEncoderFailureError);
  EXPECT_EQ(r->mainCode, kEncoderFailureMain);
  EXPECT_EQ(r->warningCode, kNoWarning);
  EXPECT_EQ(r->recordKind, RecordKindUpdateStatus);
  EXPECT_EQ(r->jobId, 9u);
}

TEST_F(StatusRecords, AMessageCutShortKeepsTheFieldsReadAndStartsNoWindow) {
  Apply(u"UpdateStatus/P/1/0x45000000/0/0/0/");
  StatusAction action = Apply(u"UpdateStatus/P/5/0x45000007/0x4D000001/0x57000405/9");
  EXPECT_FALSE(action.windowRecord);
  const _PRINT_STAUTS& r = Record(u"P");
  EXPECT_EQ(r.jobId, 5u);
  EXPECT_EQ(r.errorCode, 0x45000007u);
  EXPECT_EQ(r.mainCode, 0x4D000001u);
  EXPECT_EQ(r.warningCode, 0x57000405u);
  EXPECT_EQ(r.extraValue, 0u);
  EXPECT_EQ(r.noErrorFlag, 1u);  // flags unchanged

  // The record is created by the name alone.
  EXPECT_FALSE(Apply(u"SetPtrInfo/Q/3").windowRecord);
  EXPECT_EQ(Record(u"Q").jobId, 0u);
  EXPECT_FALSE(Apply(u"ShowStatus/R/3/S").windowRecord);
  EXPECT_EQ(Record(u"R").jobId, 3u);
  EXPECT_EQ(Record(u"R").showFlag, 1u);
  EXPECT_TRUE(lookedUp_.empty());
}

TEST_F(StatusRecords, TextsAreCutToTheirFields) {
  std::u16string serial(20, u'S');
  std::u16string port(80, u'p');
  port_ = port;
  Apply(u"ShowStatus/P/1/" + serial + u"/2/");
  EXPECT_EQ(Text(Record(u"P").serialText), serial.substr(0, 15));
  EXPECT_EQ(Text(Record(u"P").portName), port.substr(0, 63));
  Apply(u"SetPtrInfo/P/1/" + serial + u"/2/0/0/0/0/");
  EXPECT_EQ(Text(Record(u"P").serialText), serial.substr(0, 15));

  // The module text: a long one fills the field without a terminator; a short one later
  // leaves nothing of it.
  Apply(u"UpdataBKBoxStatus/P/0x10/" + std::u16string(1500, u'm') + u"/");
  const _PRINT_STAUTS& r = Record(u"P");
  EXPECT_EQ(std::u16string(r.moduleText, kModuleTextChars), std::u16string(1024, u'm'));
  EXPECT_EQ(r.moduleCode, 16u);
  EXPECT_EQ(r.recordKind, RecordKindModuleStatus);
  Apply(u"UpdataBKBoxStatus/P/1/ok/");
  EXPECT_EQ(std::u16string(r.moduleText, kModuleTextChars), u"ok" + std::u16string(1022, u'\0'));
}

TEST_F(StatusRecords, APrinterNameThatDoesNotFitKeepsNoRecord) {
  const std::u16string fits(127, u'n');
  const std::u16string tooLong(128, u'n');
  StatusAction action = Apply(u"PageEnd/" + fits + u"/1/2/");
  ASSERT_TRUE(action.windowRecord);
  EXPECT_EQ(Text(action.windowRecord->printerName), fits);

  const std::u16string words[] = {u"ShowSM/",         u"ShowStatus/",        u"PageEnd/",
                                  u"EncodingFailed/", u"UpdataBKBoxStatus/", u"ShowError/"};
  for (const std::u16string& word : words) {
    SCOPED_TRACE(Narrow(word));
    action = Apply(word + tooLong + u"/1/2/3/4/5/6/7/");
    EXPECT_FALSE(action.windowRecord);
    EXPECT_FALSE(action.waitForWindow);
    EXPECT_EQ(action.printerName, tooLong);
  }
  EXPECT_EQ(records_.size(), 1u);
  EXPECT_EQ(Apply(u"ShowSM/" + tooLong + u"/").reply, StatusReply::Ok);
  EXPECT_EQ(Apply(u"EncodingFailed/" + tooLong + u"/0/").box, StatusBox::EncodingFailed);
}

TEST_F(StatusRecords, ANameTheSpoolerDoesNotHaveIsAnsweredAndKeepsNoRecord) {
  notInSpooler_ = {u"Gone"};
  struct Case {
    std::u16string text;
    StatusBox box;
    StatusReply reply;
  } cases[] = {
      {u"ShowSM/Gone/", StatusBox::None, StatusReply::Ok},
      {u"UnshowSM/Gone/", StatusBox::None, StatusReply::Ok},
      {u"ShowError/Gone/", StatusBox::RibbonMismatch, StatusReply::BoxAnswer},
      {u"UnknowRbn/Gone/", StatusBox::UnknownRibbon, StatusReply::Ok},
      {u"EncodingFailed/Gone/0/", StatusBox::EncodingFailed, StatusReply::Ok},
      {u"ShowStatus/Gone/1/S/2/", StatusBox::None, StatusReply::None},
      {u"UpdateStatus/Gone/1/0x45000201/0/0/0/", StatusBox::None, StatusReply::None},
      {u"UpdateStatus/Gone/1/0x45000201/0", StatusBox::None, StatusReply::None},
      {u"PageEnd/Gone/1/2/", StatusBox::None, StatusReply::None},
      {u"EndPrintJob/Gone/1/", StatusBox::None, StatusReply::None},
      {u"SetPtrInfo/Gone/1/S/2/0x45000201/0/0/0/", StatusBox::None, StatusReply::None},
      {u"UpdataBKBoxStatus/Gone/1/t/", StatusBox::None, StatusReply::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    StatusAction action = Apply(c.text);
    EXPECT_EQ(action.box, c.box);
    EXPECT_EQ(action.reply, c.reply);
    EXPECT_EQ(action.printerName, u"Gone");
    EXPECT_FALSE(action.windowRecord);
    EXPECT_FALSE(action.waitForWindow);
  }
  EXPECT_TRUE(records_.empty());
  EXPECT_TRUE(lookedUp_.empty());

  // Once the spooler has it, its reports count.
  notInSpooler_.clear();
  EXPECT_TRUE(Apply(u"UpdateStatus/Gone/1/0x45000201/0/0/0/").windowRecord);
}

TEST_F(StatusRecords, RecordsAreKeptForTheMostRecentNamesOnly) {
  auto name = [](size_t i) {
    const std::string digits = std::to_string(i);
    return u"P" + std::u16string(digits.begin(), digits.end());
  };
  for (size_t i = 0; i < kKeptPrinterRecords; ++i) Apply(u"ShowSM/" + name(i) + u"/");
  EXPECT_EQ(records_.size(), kKeptPrinterRecords);
  // A report on the first name makes it the most recent: the second goes in its place.
  Apply(u"PageEnd/" + name(0) + u"/1/2/");
  Apply(u"ShowSM/" + name(kKeptPrinterRecords) + u"/");
  EXPECT_EQ(records_.size(), kKeptPrinterRecords);
  EXPECT_FALSE(records_.Find(name(1)));
  ASSERT_TRUE(records_.Find(name(0)));
  EXPECT_EQ(Record(name(0)).showFlag, 1u);
  EXPECT_EQ(Text(Record(name(0)).pagesText), u"2");
  EXPECT_EQ(Record(name(kKeptPrinterRecords)).showFlag, 1u);

  // A flood of new names leaves the last ones.
  for (size_t i = 0; i < 1000; ++i) Apply(u"UpdateStatus/" + name(i) + u"/1/0x45000201/0/0/0/");
  EXPECT_EQ(records_.size(), kKeptPrinterRecords);
  for (size_t i = 1000 - kKeptPrinterRecords; i < 1000; ++i)
    EXPECT_TRUE(records_.Find(name(i))) << Narrow(name(i));
  EXPECT_FALSE(records_.Find(name(1000 - kKeptPrinterRecords - 1)));
}

TEST(ShowRule, FlagAndCodesDecideWhetherARecordOpensAWindow) {
  struct Case {
    const char* what;
    std::u16string flagMessage;  // empty: none
    std::u16string report;
    bool opens;
  } cases[] = {
      {"shown, no error", u"ShowSM/P/", u"UpdateStatus/P/1/0x45000000/0/0/0/", true},
      {"hidden, no error", u"UnshowSM/P/", u"UpdateStatus/P/1/0x45000000/0/0/0/", false},
      {"hidden, an error", u"UnshowSM/P/", u"UpdateStatus/P/1/0x45000001/0/0/0/", true},
      {"hidden, the shown warning", u"UnshowSM/P/", u"UpdateStatus/P/1/0x45000000/0/0x57000405/0/",
       true},
      {"hidden, another warning", u"UnshowSM/P/", u"UpdateStatus/P/1/0x45000000/0/0x57000406/0/",
       false},
      {"no flag, no error", u"", u"UpdateStatus/P/1/0x45000000/0/0/0/", false},
      {"no flag, page end", u"", u"PageEnd/P/1/1/", true},
      {"no flag, job end", u"", u"EndPrintJob/P/1/", true},
      {"hidden, encoder", u"UnshowSM/P/", u"EncodingFailed/P/0/", true},
      {"hidden, after show status", u"UnshowSM/P/", u"ShowStatus/P/1/S/0/", false},
      {"no flag, show status", u"", u"ShowStatus/P/1/S/0/", true},
      {"hidden, printer info error", u"UnshowSM/P/", u"SetPtrInfo/P/1/S/0/0x45000002/0/0/0/", true},
      {"hidden, module status", u"UnshowSM/P/", u"UpdataBKBoxStatus/P/1/t/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterStatusMap records;
    if (!c.flagMessage.empty()) ApplyStatusMessage(records, *ParseStatusMessage(c.flagMessage), {});
    StatusAction action = ApplyStatusMessage(records, *ParseStatusMessage(c.report), {});
    ASSERT_TRUE(action.windowRecord);
    EXPECT_EQ(OpensStatusWindow(*action.windowRecord), c.opens);
  }
}

TEST(StatusBoxes, Flags) {
  EXPECT_EQ(StatusBoxFlags(StatusBox::RibbonMismatch), 0x41011u);
  EXPECT_EQ(StatusBoxFlags(StatusBox::UnknownRibbon), 0x41010u);
  EXPECT_EQ(StatusBoxFlags(StatusBox::EncodingTimeout), 0x41010u);
}

}  // namespace
