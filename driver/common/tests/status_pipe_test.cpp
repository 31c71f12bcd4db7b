#include "status_pipe.h"

#include "status_monitor_services.h"
#include "status_monitor_standin.h"
#include "unique_handle.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/process.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <wide_string.h>

namespace {

using v820::testing::StatusMonitorStandIn;
using Answer = StatusMonitorStandIn::Answer;

// Simulated milliseconds, seconds of real time on the fixture's clock.
constexpr DWORD kLongWaitMs = 600000;

class StatusPipe : public ::testing::Test {
 protected:
  // Simulated time runs fast: the waits of the client are seconds long.
  winplat::testing::ScopedMachine machine_;
  winplat::testing::ScopedClockScale clock_{50};
};

// Measures a call in simulated milliseconds.
template <class Call>
DWORD Elapsed(Call call) {
  DWORD start = GetTickCount();
  call();
  return GetTickCount() - start;
}

// A client that connects and says nothing, so the monitor's one connection stays taken.
UniqueFileHandle HoldPipe() {
  return UniqueFileHandle(CreateFileW(kStatusPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
}

TEST_F(StatusPipe, MessagesReachTheMonitorWhichAnswersTheQuestions) {
  StatusMonitorStandIn monitor;
  ASSERT_TRUE(monitor.Started());
  EXPECT_EQ(SendPipeMessage(TEXT("ShowSM/V820/"), WantReply::No), 0);
  EXPECT_EQ(SendPipeMessage(TEXT("UnshowSM/Other/"), WantReply::Yes), 1);
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowError/V820/")), 1);
  monitor.SetRibbonChoice(StatusMonitorStandIn::RibbonChoice::Cancel);
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowError/V820/")), 0);
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("UnknowRbn/V820/")), 1);
  // A message the monitor does not answer reads a closed pipe.
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowSM/V820")), 0);

  std::vector<WideString> messages = monitor.Messages(6);
  EXPECT_EQ(messages, (std::vector<WideString>{TEXT("ShowSM/V820/"), TEXT("UnshowSM/Other/"),
                                               TEXT("ShowError/V820/"), TEXT("ShowError/V820/"),
                                               TEXT("UnknowRbn/V820/"), TEXT("ShowSM/V820")}));
  EXPECT_EQ(monitor.ShowFlag(TEXT("V820")), true);
  EXPECT_EQ(monitor.ShowFlag(TEXT("Other")), false);
}

TEST_F(StatusPipe, OnlyAnExactIdokIsYes) {
  struct Case {
    const char* what;
    WideString reply;
    int result;
  } cases[] = {
      {"IDOK without a terminator", TEXT("IDOK"), 1},
      {"IDOK with its terminator", WideString(TEXT("IDOK\0"), 5), 1},
      {"a longer text beginning IDOK", TEXT("IDOKX"), 0},
      {"FAIL", TEXT("FAIL"), 0},
      {"an empty reply", TEXT(""), 0},
      {"more than the client reads", WideString(200, TEXT('I')), 0},
  };
  StatusMonitorStandIn monitor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    monitor.Script({.kind = Answer::Kind::Reply, .reply = c.reply});
    EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowError/V820/")), c.result);
  }
}

TEST_F(StatusPipe, NoMonitorMeansSixTriesOverHalfASecond) {
  {
    // In real time, where the bound leaves seconds to a loaded machine under a sanitizer.
    winplat::testing::ScopedClockScale realTime(1);
    int result = -1;
    DWORD elapsed = Elapsed([&] { result = SendPipeMessageWithReply(TEXT("ShowError/V820/")); });
    EXPECT_EQ(result, 0);
    EXPECT_GE(elapsed, 500u);
    // Bounded, not timed: six tries, not a wait as for a busy monitor.
    EXPECT_LT(elapsed, 10000u);
  }

  // A monitor that starts within that half second is reached: on a clock four times slower
  // than real time, so that starting it surely takes less.
  winplat::testing::ScopedClockScale slowClock(0.25);
  std::thread late([] {
    Sleep(150);
    StatusMonitorStandIn monitor;
    EXPECT_EQ(monitor.Messages(1), std::vector<WideString>{TEXT("ShowSM/V820/")});
  });
  EXPECT_EQ(SendPipeMessage(TEXT("ShowSM/V820/"), WantReply::No), 0);
  late.join();
}

// Gives up after about 20 s, neither never nor twice that late: on a slower clock, where the
// bound's 15 s beyond the wait are 1.5 s of real time, room for a loaded machine.
TEST_F(StatusPipe, ABusyMonitorIsWaitedForUpToTwentySeconds) {
  winplat::testing::ScopedClockScale slowerClock(10);
  StatusMonitorStandIn monitor;
  UniqueFileHandle holder = HoldPipe();
  ASSERT_TRUE(holder);
  int result = -1;
  DWORD elapsed = Elapsed([&] { result = SendPipeMessageWithReply(TEXT("ShowError/V820/")); });
  EXPECT_EQ(result, 0);
  EXPECT_GE(elapsed, 20000u);
  EXPECT_LT(elapsed, 35000u);

  // Freed within the wait, the pipe takes the message. Timed from before the freeing thread
  // starts, so its 5 s lie inside the wait (one tick of rounding).
  const DWORD start = GetTickCount();
  std::thread release([&] {
    Sleep(5000);
    holder.Reset();
  });
  result = SendPipeMessageWithReply(TEXT("ShowError/V820/"));
  elapsed = GetTickCount() - start;
  release.join();
  EXPECT_EQ(result, 1);
  EXPECT_GE(elapsed, 4999u);
  EXPECT_LT(elapsed, 20000u);
}

TEST_F(StatusPipe, ReplyIsAwaitedAsLongAsTheMonitorTakes) {
  StatusMonitorStandIn monitor;
  monitor.Script({.delayMs = 60000});
  int result = -1;
  DWORD elapsed = Elapsed([&] { result = SendPipeMessageWithReply(TEXT("ShowError/V820/")); });
  EXPECT_EQ(result, 1);
  EXPECT_GE(elapsed, 60000u);
}

TEST_F(StatusPipe, AMonitorThatHangsUpGivesNo) {
  struct Case {
    const char* what;
    Answer answer;
  } cases[] = {
      {"reads and never answers", {.kind = Answer::Kind::NoReply}},
      {"closes before reading", {.kind = Answer::Kind::CloseUnread}},
      {"closes late before reading", {.kind = Answer::Kind::CloseUnread, .delayMs = 3000}},
  };
  StatusMonitorStandIn monitor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    monitor.Script(c.answer);
    EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowError/V820/")), 0);
  }
}

TEST_F(StatusPipe, ExitStatusEndsTheMonitor) {
  StatusMonitorStandIn monitor;
  EXPECT_EQ(SendPipeMessage(kExitStatusMessage, WantReply::No), 0);
  EXPECT_EQ(monitor.Messages(1), std::vector<WideString>{TEXT("ExitStatus")});
  ASSERT_TRUE(winplat::testing::WaitUntil([&] { return monitor.Exited(); }, kLongWaitMs));
  EXPECT_EQ(SendPipeMessageWithReply(TEXT("ShowError/V820/")), 0);
}

TEST_F(StatusPipe, EveryOutcomeLeavesNothingOpen) {
  int descriptors = winplat::testing::OpenDescriptorCount();
  SendPipeMessageWithReply(TEXT("ShowError/V820/"));
  EXPECT_EQ(winplat::testing::OpenDescriptorCount(), descriptors) << "no monitor";

  StatusMonitorStandIn monitor;
  monitor.Messages();
  descriptors = winplat::testing::OpenDescriptorCount();
  const Answer answers[] = {{},
                            {.kind = Answer::Kind::NoReply},
                            {.kind = Answer::Kind::CloseUnread},
                            {.kind = Answer::Kind::Reply, .reply = TEXT("IDOKX")}};
  for (const Answer& answer : answers) {
    monitor.Script(answer);
    SendPipeMessageWithReply(TEXT("ShowError/V820/"));
    SendPipeMessage(TEXT("ShowSM/V820/"), WantReply::No);
  }
  // The monitor lets go of a connection only after the client has.
  ASSERT_TRUE(winplat::testing::WaitUntil([&] { return monitor.Connections() >= 8; }, kLongWaitMs));
  EXPECT_EQ(winplat::testing::OpenDescriptorCount(), descriptors);
}

}  // namespace
