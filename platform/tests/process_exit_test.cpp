// The end of a process whose other threads sit in modal loops.
#include "process_test_support.h"

namespace winplat::process_test {
namespace {

using ProcessExit = ProcessTest;

TEST_F(ProcessExit, ReturnFromTheEntryWhileTwoThreadsShowMessageBoxesEndsTheProcess) {
  Install(winplat::testing::BuiltFile(PROCESS_MODAL_CHILD), kMonitor);
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(Quoted(kMonitor), info));
  // 7: both boxes were up when the entry returned; no hang, no crash in the teardown.
  ExpectEnds(info.hProcess, 7);
  Close(info);
}

TEST_F(ProcessExit, ExitProcessOnAnotherThreadEndsTheProcessWhileTheFirstWaits) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(Quoted(kUtility) + u" exitprocess 12", info));
  ExpectEnds(info.hProcess, 12);
  Close(info);
}

}  // namespace
}  // namespace winplat::process_test
