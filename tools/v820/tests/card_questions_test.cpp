// The questions a job puts to the person at `v820`: the status monitor's ribbon question
// reaches the answerer, and the answer goes back to the print.
#include <gtest/gtest.h>
#include <winplat_testing/addresses.h>
#include <winplat_testing/machine.h>

#include <cstdio>
#include <string>
#include <vector>

#include "card_print.h"
#include "sample_card.h"

namespace {

constexpr BYTE kRibbonYmckO = 0;  // the simulated printer holds ribbon 1

TEST(CardQuestions, TheRibbonQuestionReachesThePersonAndTheirAnswerGoesBack) {
  struct Case {
    const char* what;
    std::vector<int> answers;
  } cases[] = {
      {"Cancel deletes the job", {IDCANCEL}},
      {"OK with the ribbon unchanged asks again", {IDOK, IDCANCEL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const winplat::testing::ScopedMachine machine;
    std::vector<v820::Question> asked;
    v820::CardJob job{.root = machine.Root(),
                      .out = machine.Root() / "cards",
                      .address = winplat::testing::FreeLoopbackAddress(),
                      .link = v820::Link::Usb,
                      .settings =
                          [](PrivateDevmode& dm) {
                            dm.AutoRbCheck = 0;
                            dm.Ribbon = kRibbonYmckO;
                          },
                      .answer = [&](const v820::Question& question) {
                        asked.push_back(question);
                        return asked.size() <= c.answers.size() ? c.answers[asked.size() - 1]
                                                                : IDCANCEL;
                      }};
    const v820::CardResult result = v820::PrintCard(job, SampleCard());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              "printing stopped before the job started, after the question from \"V820\" was "
              "answered Cancel");
    EXPECT_EQ(result.cards, 0u);
    ASSERT_EQ(asked.size(), c.answers.size());
    for (const v820::Question& question : asked) {
      EXPECT_EQ(question.caption, u"V820");
      EXPECT_EQ(question.flags, 0x41011u);
      EXPECT_EQ(question.text.rfind(u"The Ribbon Type of printer using is not the same", 0), 0u);
    }
  }
}

// A ribbon the driver does not print with: the driver's own message, whose OK deletes the job.
TEST(CardQuestions, ARibbonTheDriverDoesNotPrintWithIsToldAndTheJobDeleted) {
  constexpr int kYmcko = 4;
  const winplat::testing::ScopedMachine machine;
  std::vector<v820::Question> asked;
  const v820::CardResult result =
      v820::PrintCard({.root = machine.Root(),
                       .out = machine.Root() / "cards",
                       .address = winplat::testing::FreeLoopbackAddress(),
                       .link = v820::Link::Usb,
                       .printerRibbon = kYmcko,
                       .answer =
                           [&](const v820::Question& question) {
                             asked.push_back(question);
                             return IDOK;
                           }},
                      SampleCard());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error,
            "printing stopped before the job started, after the question from \"V820\" was "
            "answered OK");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text.rfind(u"The Driver does not support the type of ribbon", 0), 0u);
  EXPECT_EQ(asked[0].flags & 0xF, static_cast<UINT>(MB_OK));
}

TEST(CardQuestions, WithoutATerminalTheAnswerIsCancelOrTheOnlyButton) {
  ASSERT_TRUE(std::freopen("/dev/null", "r", stdin));
  struct Case {
    UINT flags;
    int answer;
  } cases[] = {
      {0x41011, IDCANCEL},
      {0x41010, IDOK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(v820::AskOnTerminal({.caption = u"V820", .text = u"Line one\r\n line two",
                                   .flags = c.flags}),
              c.answer);
  }
}

}  // namespace
