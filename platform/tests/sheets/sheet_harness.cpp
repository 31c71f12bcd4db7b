// The shared part of the property sheet tests.
#include "sheet_harness.h"

#include "../ui_thread_end.h"
#include "user/window_internal.h"

#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>

#include <utility>

namespace sheet_test {

// Sheets run on threads of their own while a test reads the log, so there is one log for all of
// them; C++ makes the first construction of a local static safe between threads.
Log& Log::Get() {
  static Log log;
  return log;
}

void Log::Add(std::string entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(std::move(entry));
}

// Hands over the entries and empties the log under one lock, so an entry added meanwhile lands in
// this batch or the next and is not lost.
std::vector<std::string> Log::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(entries_, {});
}

namespace {

// Null until WM_INITDIALOG has stored the page's record, since a dialog gets messages before that
// one.
PageConfig* ConfigOf(HWND page) {
  const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  return record ? reinterpret_cast<PageConfig*>(record->lParam) : nullptr;
}

// A dialog procedure can't return a notification's answer directly: the value goes into
// DWLP_MSGRESULT, and TRUE says that it is to be used.
INT_PTR Result(HWND page, LRESULT value) {
  SetWindowLongPtrW(page, DWLP_MSGRESULT, value);
  return TRUE;
}

}  // namespace

// Serves each test page. WM_INITDIALOG ties the window to its PageConfig through the record's
// lParam; later messages fetch it again, log what arrived and answer as the config says.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    SetWindowLongPtrW(page, DWLP_USER, lParam);
    PageConfig* config = reinterpret_cast<PageConfig*>(record->lParam);
    config->seenSize = record->dwSize;
    // Tells whether the page was given a copy of the record or the caller's own.
    config->seenOwnRecord = record != config->callerRecord;
    HANDLE active = nullptr;
    GetCurrentActCtx(&active);
    config->seenActCtx = active;
    // GetCurrentActCtx adds a reference, which is given back here; the config keeps the handle
    // just as a value to compare.
    if (active) ReleaseActCtx(active);
    Log::Get().Add(config->name + " init");
    return TRUE;
  }
  PageConfig* config = ConfigOf(page);
  if (!config) return FALSE;
  switch (message) {
    case WM_APP: {
      // A sheet of its own over this page, as a page opens a sub-sheet.
      static PageConfig nested{"Nested"};
      PROPSHEETPAGEW record = Page(IDD_ADVANCED, nested);
      PROPSHEETHEADERW header = Header(PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP, &record, 1);
      header.pszCaption = u"Nested sheet";
      header.hwndParent = page;
      // Returns only when the nested sheet has closed, so the local record and header live long
      // enough.
      const INT_PTR result = PropertySheetW(&header);
      Log::Get().Add(config->name + " nested " + std::to_string(result));
      return TRUE;
    }
    case WM_COMMAND:
      // Only an edit of the name or a click on the refuse box marks the page as changed.
      if ((LOWORD(wParam) == IDC_NAME && HIWORD(wParam) == EN_CHANGE) ||
          (LOWORD(wParam) == IDC_REFUSE && HIWORD(wParam) == BN_CLICKED))
        PropSheet_Changed(GetParent(page), page);
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
      switch (n->hdr.code) {
        case PSN_SETACTIVE:
          Log::Get().Add(config->name + " setactive");
          return Result(page, 0);
        case PSN_KILLACTIVE:
          Log::Get().Add(config->name + " killactive");
          // TRUE keeps the sheet on this page.
          return Result(page, config->keepOnKillActive ? TRUE : FALSE);
        case PSN_APPLY: {
          Log::Get().Add(config->name + " apply " + std::to_string(n->lParam));
          const bool refuse = IsDlgButtonChecked(page, IDC_REFUSE) == BST_CHECKED;
          // The checked box wins over the configured result. The latter is atomic, so a test may
          // change it while the sheet's thread runs.
          return Result(page, refuse ? PSNRET_INVALID_NOCHANGEPAGE : config->applyResult.load());
        }
        case PSN_RESET:
          Log::Get().Add(config->name + " reset");
          return FALSE;
        case PSN_HELP:
          Log::Get().Add(config->name + " help");
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// The record holds only the address of config, which must outlive the sheet.
PROPSHEETPAGEW Page(int templateId, PageConfig& config, DWORD flags, LPCWSTR title) {
  PROPSHEETPAGEW p{};
  p.dwSize = sizeof(p);
  p.dwFlags = flags | (title ? PSP_USETITLE : 0);
  p.hInstance = TestSheetModule();
  p.pszTemplate = MAKEINTRESOURCEW(templateId);
  p.pszTitle = title;
  p.pfnDlgProc = PageProc;
  p.lParam = reinterpret_cast<LPARAM>(&config);
  return p;
}

// The header points at the pages without copying them, so the array must stay alive while the
// sheet is being created.
PROPSHEETHEADERW Header(DWORD flags, const PROPSHEETPAGEW* pages, UINT count) {
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof(h);
  h.dwFlags = flags | PSH_PROPSHEETPAGE;
  h.hInstance = TestSheetModule();
  h.pszCaption = u"Card settings";
  h.nPages = count;
  h.ppsp = pages;
  return h;
}

SheetRun::SheetRun(PROPSHEETHEADERW header) {
  // The header is captured by value because the constructor returns while the thread still uses
  // it. The pages it points to are not copied and remain the caller's to keep.
  thread_ = std::thread([this, header] {
    threadId_ = GetCurrentThreadId();
    result_ = PropertySheetW(&header);
    // Set after the result, so whoever sees ended_ true can count on result_ being stored.
    ended_ = true;
  });
}

SheetRun::~SheetRun() { Join(); }

// The destructor calls this too, so after an explicit Join it runs a second time.
INT_PTR SheetRun::Join() {
  // The thread's id is known once it runs.
  winplat::testing::WaitUntil([this] { return threadId_.load() != 0; });
  ui_thread_end::Join(thread_, threadId_, [this] { return ended_.load(); });
  return result_;
}

// Releases the keys in the reverse order of pressing, so Control and Shift are down for the whole
// stroke. The wait lets the receiving thread handle the input before the test goes on; it is
// skipped when the last post names no thread.
void SendControlKey(UINT vk, bool shift) {
  using winplat::user::PostKeyInput;
  PostKeyInput(VK_CONTROL, true);
  if (shift) PostKeyInput(VK_SHIFT, true);
  PostKeyInput(vk, true);
  PostKeyInput(vk, false);
  if (shift) PostKeyInput(VK_SHIFT, false);
  const DWORD thread = PostKeyInput(VK_CONTROL, false);
  if (thread) winplat::testing::WaitThreadIdle(thread);
}

}  // namespace sheet_test
