// The programs a page starts, clicked from several sheets' threads at one moment: one program
// starts, the other clicks find it.
#include "program_processes.h"

#include "fwupdate.h"
#include "unique_handle.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/logon.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace winplat::testing;

constexpr WCHAR kDriverFolder[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
constexpr WCHAR kTitle[] = TEXT("V820_FW Update");
constexpr DWORD kLongWaitMs = 60000;

constexpr PageProgram kProgram = {TEXT("TLV820 FWUpdate.exe"), TEXT("_FW Update"), 50};

ProgramProcessMap& Processes() {
  static ProgramProcessMap* map = new ProgramProcessMap;
  return *map;
}
std::atomic<DWORD> programKey{0};
const PageProgramProcesses kProcesses{kProgram, &Processes, programKey};

TEST(ProgramProcesses, ClicksOfSeveralSheetsAtOneMomentStartOneProgram) {
  ScopedMachine machine;
  const fs::path folder =
      machine.Root() / "c" / "Windows" / "System32" / "spool" / "drivers" / "x64" / "3";
  fs::create_directories(folder);
  fs::copy_file(winplat::testing::BuiltFile(FWUPDATE_PROGRAM), folder / "TLV820 FWUpdate.exe");

  constexpr int kSheets = 4;
  std::barrier together(kSheets);
  std::vector<ProgramClick> clicks(kSheets);
  std::vector<std::thread> sheets;
  for (int i = 0; i < kSheets; ++i)
    sheets.emplace_back([&, i] {
      together.arrive_and_wait();
      clicks[i] = StartOrFrontProgram(kProcesses, kDriverFolder, TEXT("V820"));
    });
  for (std::thread& sheet : sheets) sheet.join();

  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), ProgramClick::Started), 1);
  HWND window = WaitForWindow(kTitle, kLongWaitMs);
  ASSERT_TRUE(window);
  // Every click has returned, so any second program has been created by now; its start record
  // comes before its window. It is given two seconds to show.
  EXPECT_FALSE(WaitUntil([] { return fwupdate::ReadStarts(kDriverFolder).size() > 1; }, 2000));
  EXPECT_EQ(fwupdate::ReadStarts(kDriverFolder).size(), 1u);

  for (HWND program; (program = FindTopWindow(kTitle, fwupdate::kWindowClass));) {
    DWORD id = 0;
    GetWindowThreadProcessId(program, &id);
    const UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (!process) break;
    TerminateProcess(process.Get(), 1);
    WaitForProcessEnd(process.Get(), kLongWaitMs);
  }
}

}  // namespace
