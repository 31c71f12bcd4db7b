// The utility pipe's bound on a client's message: a client that holds the pipe without a word
// is let go 5 s after it connected, so that the dialog closes; a message that came in time is
// served however late the server gets to it.
#include "printer_info_fixture.h"
#include "utility_pipe_server.h"
#include <wide_string.h>

namespace printer_info_test {
namespace {

constexpr DWORD kMessageWaitMs = 5000;
constexpr DWORD kCloseWithinMs = 10000;

TEST_F(PrinterInfoTest, ASilentClientIsLetGoAndTheDialogClosesWithinTenSeconds) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  // The print-job state the connection brings holds every transaction off: only the bound,
  // the stop's 20 s wait for the busy pipe and the closing's own work run on the clock.
  wt::ScopedClockScale faster(2);
  const DWORD beforeSilent = GetTickCount();
  auto silent = std::make_unique<PipeClient>();
  ASSERT_TRUE(silent->Open(kPipe));
  // The connection puts the dialog in its print-job state; the client says nothing.
  ASSERT_TRUE(WaitUntil([&] { return dialog_->State().PrintJobActive == 1; }));

  const DWORD closed = GetTickCount();
  wt::Click(wt::FindControl(dialog, IDCANCEL));
  // Bounded, so that a dialog held for good ends the test: the client lets go at the end.
  const bool done = WaitUntil([&] { return dialog_->Done(); }, kCloseWithinMs);
  const DWORD took = GetTickCount() - closed;
  EXPECT_TRUE(done) << "still open " << took << " ms after the close";
  if (done) {
    EXPECT_GE(GetTickCount() - beforeSilent, kMessageWaitMs - 1) << "the client had its 5 s";
    // Its connection was ended without a reply.
    EXPECT_TRUE(silent->WaitServed());
  }
  silent.reset();
  ASSERT_TRUE(WaitUntil([&] { return dialog_->Done(); }));
  dialog_->Close();
}

TEST_F(PrinterInfoTest, AStartPrintJobThatCameInTimeIsAnsweredAfterALongTransaction) {
  ASSERT_TRUE(Attach());
  HWND dialog = Open(TEXT("V820"));
  ASSERT_TRUE(WaitForStart(dialog));
  const WideString start = TEXT("StartPrintJob/V820/");
  PipeClient client;
  // A transaction that runs longer than the bound: the server's switch to the print-job state
  // waits for it, and reads the message only after it.
  TransactionHold hold(dialog_->State());
  const bool sent = client.Open(kPipe) && client.Send(start);
  {
    // Nothing transacts meanwhile: the clock may run fast.
    wt::ScopedClockScale fast(10);
    const DWORD held = GetTickCount();
    WaitUntil([&] { return GetTickCount() - held >= 2 * kMessageWaitMs; });
  }
  hold.Leave();
  ASSERT_TRUE(sent);
  std::optional<Bytes> reply = client.Reply();
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->size(), kUtilityPipeMessageBytes);
  EXPECT_EQ(std::memcmp(reply->data(), start.data(), start.size() * 2), 0);
  EXPECT_EQ(dialog_->State().PrintJobActive, 1);
  EXPECT_TRUE(client.WaitServed());
}

}  // namespace
}  // namespace printer_info_test
