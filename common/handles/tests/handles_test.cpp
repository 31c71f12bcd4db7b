/*
 * Exercises the handle owners and the scoped lock on live Windows objects. Ownership is judged
 * from outside: a test keeps a raw copy of a handle, lets the owner close, move or release it,
 * then tries the copy to see whether the object is still open. The lock is likewise probed from a
 * second thread.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "critical_section.h"
#include "unique_handle.h"
#include "unique_printer.h"

namespace {

// A handle closed by its owner is no handle any more: a wait on it fails.
bool IsOpen(HANDLE handle) {
  // A zero timeout only polls: an open but unsignalled event gives WAIT_TIMEOUT, which counts as
  // open.
  return WaitForSingleObject(handle, 0) != WAIT_FAILED;
}

TEST(UniqueHandleTest, ClosesAtTheEndOfItsScopeOnResetAndForAPlainHolder) {
  HANDLE raw = nullptr;
  {
    UniqueEvent event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    raw = event.Get();
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  UniqueEvent event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  raw = event.Get();
  event.Reset();
  EXPECT_FALSE(event);
  EXPECT_FALSE(IsOpen(raw));

  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  raw = held;
  // The second argument is the value left in the holder after closing; without it the holder ends
  // up null.
  UniqueEvent::CloseHeld(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(IsOpen(raw));
  UniqueEvent::CloseHeld(held);  // holds nothing: nothing is closed
  EXPECT_EQ(held, nullptr);
}

TEST(UniqueHandleTest, AMoveHandsTheHandleOverAndReleaseGivesItUp) {
  UniqueEvent first(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HANDLE raw = first.Get();
  UniqueEvent second = std::move(first);
  EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): the moved-from owner is empty
  EXPECT_EQ(second.Get(), raw);
  UniqueEvent third;
  third = std::move(second);
  EXPECT_TRUE(IsOpen(raw));
  const HANDLE released = third.Release();
  EXPECT_FALSE(third);
  EXPECT_TRUE(IsOpen(released));
  // Release left the handle open with no owner, so a temporary owner takes it over to close it.
  UniqueEvent(released).Reset();
  EXPECT_FALSE(IsOpen(released));
}

TEST(UniqueHandleTest, FailedCreatesAreNotHeld) {
  EXPECT_FALSE(UniqueKernelHandle(nullptr));
  EXPECT_FALSE(UniqueKernelHandle(INVALID_HANDLE_VALUE));
  // What a failed SetupDiOpenClassRegKeyExW returns.
  EXPECT_FALSE(UniqueRegistryKey(static_cast<HKEY>(INVALID_HANDLE_VALUE)));
  // What the package's openers give for a printer they could not open.
  EXPECT_FALSE(UniquePrinterHandle(INVALID_HANDLE_VALUE));
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, and Get still returns that
  // value.
  UniqueFileHandle file(CreateFileW(TEXT("C:\\no such folder\\file"), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(file);
  EXPECT_EQ(file.Get(), INVALID_HANDLE_VALUE);
}

TEST(UniqueHandleTest, PutClosesWhatWasHeldBeforeTheCallFillsIt) {
  UniqueRegistryKey key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\HandlesTest"), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, key.Put(), nullptr),
            ERROR_SUCCESS);
  const HKEY first = key.Get();
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\HandlesTest"), 0, KEY_READ,
                          key.Put()),
            ERROR_SUCCESS);
  EXPECT_TRUE(key);
  DWORD size = 0;
  // Nothing writes this value, so an open key would answer ERROR_FILE_NOT_FOUND;
  // ERROR_INVALID_HANDLE shows that the second Put closed the first key.
  EXPECT_EQ(RegQueryValueExW(first, TEXT("Value"), nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
}

TEST(ScopedLockTest, HoldsTheSectionForItsScopeAndGivesItUpOnLeave) {
  CriticalSection section;
  // A critical section lets its owning thread enter again, so only another thread can tell whether
  // it is held. The join makes the result ready before it is returned.
  auto takenElsewhere = [&section] {
    bool taken = false;
    std::thread([&] {
      taken = TryEnterCriticalSection(&section.Native()) != FALSE;
      if (taken) section.Leave();
    }).join();
    return taken;
  };
  {
    ScopedLock lock(section);
    EXPECT_FALSE(takenElsewhere());
    lock.Leave();
    EXPECT_TRUE(takenElsewhere());
    lock.Enter();
    EXPECT_FALSE(takenElsewhere());
  }
  EXPECT_TRUE(takenElsewhere());
}

}  // namespace
