// The status pipe's bound on a client's message: a client that connects and says nothing is
// let go after 5 s, so the clients waiting behind it are served.
#include "status_window_fixture.h"

#include <winplat_testing/dialogs.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace status_window_testing;

constexpr DWORD kMessageWaitMs = 5000;
// The waiting clients' wait for the busy pipe: it must not run out.
constexpr DWORD kBusyWaitMs = 20000;

// The 5 s bound passes in a second; the clients' busy wait keeps 4 s of real time.
class StatusPipeBound : public StatusWindow {
 protected:
  wt::ScopedClockScale scale_{5};
};

TEST_F(StatusPipeBound, ASilentClientIsLetGoWithoutReplyAndTheWaitingOnesAreAnswered) {
  const DWORD beforeSilent = GetTickCount();
  const UniqueFileHandle silent(CreateFileW(kStatusPipeName, GENERIC_READ | GENERIC_WRITE, 0,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(silent);

  constexpr int kWaiting = 5;
  std::atomic<int> answered{0};
  std::vector<DWORD> answeredAt(kWaiting, 0);
  std::vector<std::thread> senders;
  for (int i = 0; i < kWaiting; ++i)
    senders.emplace_back([&, i] {
      // As the driver's clients do: a pipe taken by another waiting client is waited for
      // again; a wait that runs out ends the tries.
      statussend::SendResult result;
      do {
        result =
            SendStatusReport(TEXT("ShowSM/V820/"), ReadReply::Yes, kStatusPipeName, kBusyWaitMs);
      } while (!result.sent && result.error == ERROR_PIPE_BUSY);
      if (result.replied && result.reply == TEXT("IDOK")) {
        answeredAt[i] = GetTickCount();
        ++answered;
      }
    });
  for (std::thread& sender : senders) sender.join();
  ASSERT_EQ(answered, kWaiting);
  // Each was answered once the silent client had had its 5 s.
  for (int i = 0; i < kWaiting; ++i)
    EXPECT_GE(answeredAt[i] - beforeSilent, kMessageWaitMs - 1) << "client " << i;
  // The silent client finds its connection ended, with no reply in it.
  char byte = 0;
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(silent.Get(), &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

TEST_F(StatusPipeBound, AMessageThatCameInTimeWaitsForItsBoxAsLongAsTheUserTakes) {
  struct Outcome {
    std::atomic<bool> done{false};
    statussend::SendResult result;
  };
  auto outcome = std::make_shared<Outcome>();
  std::thread sender([outcome] {
    outcome->result =
        SendStatusReport(TEXT("ShowError/V820/"), ReadReply::Yes, kStatusPipeName, kBusyWaitMs);
    outcome->done = true;
  });
  std::optional<wt::MessageBoxInfo> box = wt::WaitForMessageBox(LongWaitMs());
  if (!box) {
    // Nothing to answer: the sender's connection ends with the monitor.
    sender.detach();
    FAIL() << "no box";
  }
  const DWORD shown = GetTickCount();
  ASSERT_TRUE(WaitFor([&] { return GetTickCount() - shown >= 2 * kMessageWaitMs; }));
  EXPECT_FALSE(outcome->done) << "answered before the user";
  EXPECT_TRUE(wt::AnswerMessageBox(box->hwnd, IDOK));
  sender.join();
  EXPECT_TRUE(outcome->result.replied);
  EXPECT_EQ(outcome->result.reply, TEXT("IDOK"));
}

}  // namespace
