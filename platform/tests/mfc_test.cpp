/*
 * Loads a DLL whose CWinApp object runs on attach and detach, and asks the functions it exports
 * what ran. The exit counters live in the test, since the DLL's own variables are gone after the
 * last FreeLibrary. While MFC_TEST_REFUSE is set, InitInstance returns FALSE and the load fails.
 */
#include <afxwin.h>

#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

namespace {

constexpr const WCHAR* kModule = TEXT("mfc_test_module.dll");

template <typename T>
T Entry(HMODULE module, const char* name) {
  return reinterpret_cast<T>(GetProcAddress(module, name));
}

TEST(MfcDll, ApplicationObjectRunsOnAttachAndDetach) {
  winplat::testing::ScopedMachine machine;
  HMODULE module = LoadLibraryW(kModule);
  ASSERT_NE(module, nullptr) << GetLastError();
  auto initInstance = Entry<HINSTANCE (*)()>(module, "InitInstanceHandle");
  auto initCount = Entry<int (*)()>(module, "InitCount");
  auto watchExit = Entry<void (*)(int*, DWORD*)>(module, "WatchExit");
  ASSERT_TRUE(initInstance && initCount && watchExit);
  EXPECT_EQ(initInstance(), module);
  EXPECT_EQ(initCount(), 1);

  // A second load does not attach again; the last free detaches, on the freeing thread.
  int exits = 0;
  DWORD exitThread = 0;
  // Must precede the last FreeLibrary: ExitInstance writes through these pointers, so both locals
  // have to outlive the unload.
  watchExit(&exits, &exitThread);
  HMODULE again = LoadLibraryW(kModule);
  EXPECT_EQ(again, module);
  EXPECT_EQ(initCount(), 1);
  ASSERT_TRUE(FreeLibrary(again));
  EXPECT_EQ(exits, 0);
  ASSERT_TRUE(FreeLibrary(module));
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(exitThread, GetCurrentThreadId());
}

TEST(MfcDll, RefusedInitInstanceFailsTheLoad) {
  winplat::testing::ScopedMachine machine;
  ASSERT_TRUE(SetEnvironmentVariableW(TEXT("MFC_TEST_REFUSE"), TEXT("1")));
  EXPECT_EQ(LoadLibraryW(kModule), nullptr);
  // A null value deletes the variable, so the next load is accepted.
  ASSERT_TRUE(SetEnvironmentVariableW(TEXT("MFC_TEST_REFUSE"), nullptr));
  HMODULE module = LoadLibraryW(kModule);
  ASSERT_NE(module, nullptr);
  FreeLibrary(module);
}

}  // namespace
