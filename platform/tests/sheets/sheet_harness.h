// What the property sheet tests share: the test module's pages, a log of what each page saw,
// and a modal sheet run on a thread of its own.
#pragma once

#include "resource.h"

#include <prsht.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" HMODULE TestSheetModule();

namespace sheet_test {

// Events as "<page> <event>", in the order the sheet's thread saw them.
class Log {
 public:
  static Log& Get();
  void Add(std::string entry);
  std::vector<std::string> Take();

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// How a page behaves; the page's PROPSHEETPAGEW.lParam points to it.
struct PageConfig {
  std::string name;
  std::atomic<LRESULT> applyResult{PSNRET_NOERROR};
  std::atomic<bool> keepOnKillActive{false};
  // Seen in WM_INITDIALOG: the record's size and lParam, and the active activation context.
  std::atomic<DWORD> seenSize{0};
  std::atomic<bool> seenOwnRecord{false};
  std::atomic<HANDLE> seenActCtx{nullptr};
  const PROPSHEETPAGEW* callerRecord = nullptr;
};

// Both pages' procedure: logs "init", "setactive", "killactive", "apply <lParam>", "reset",
// "help"; an edit change or a click of IDC_REFUSE sends PSM_CHANGED; PSN_APPLY answers
// `applyResult` (IDC_REFUSE checked: PSNRET_INVALID_NOCHANGEPAGE).
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// A PROPSHEETPAGEW of the test module's template with the page's config.
PROPSHEETPAGEW Page(int templateId, PageConfig& config, DWORD flags = 0,
                    LPCWSTR title = nullptr);

// PropertySheetW on a thread of its own.
class SheetRun {
 public:
  // The header's ppsp or phpage must stay valid until the sheet is up.
  explicit SheetRun(PROPSHEETHEADERW header);
  ~SheetRun();
  SheetRun(const SheetRun&) = delete;
  SheetRun& operator=(const SheetRun&) = delete;

  // Waits for PropertySheetW's result.
  INT_PTR Join();
  bool Ended() const { return ended_.load(); }

 private:
  std::thread thread_;
  std::atomic<DWORD> threadId_{0};
  std::atomic<INT_PTR> result_{-2};
  std::atomic<bool> ended_{false};
};

// A header for the test module's pages, titled "Card settings".
PROPSHEETHEADERW Header(DWORD flags, const PROPSHEETPAGEW* pages, UINT count);

// Presses Ctrl (and Shift) with a key through the input path.
void SendControlKey(UINT vk, bool shift = false);

}  // namespace sheet_test
