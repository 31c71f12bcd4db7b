// The list view tests' host: a top-level window on a UI thread of its own with a report list
// inside, whose parent records the list's notifications as text, in order.
#pragma once

#include "user_test_support.h"

#include <commctrl.h>

#include <winplat_testing/lists.h>
#include <winplat_testing/windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace listview_test {

// The host window tells the list's notifications from those of other controls by this id.
constexpr int kListId = 1002;
constexpr int kEditorId = 2000;
constexpr UINT kMakeEditor = WM_APP + 1;  // lParam: the cell's RECT in list coordinates

// One record for the whole process, because the window procedure is a free function with no link
// to a ListHost. The UI thread adds lines while the test thread takes them, hence the mutex and
// the atomic flags. Two hosts at the same time would mix their lines.
class Notes {
 public:
  static Notes& Get() {
    static Notes notes;
    return notes;
  }
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    // Copies out and empties in one step under the lock, so a line added meanwhile is neither lost
    // nor returned twice.
    return std::exchange(lines_, {});
  }
  std::atomic<bool> deleteAllAnswer{false};  // what LVN_DELETEALLITEMS answers
  std::atomic<bool> keys{false};             // record LVN_KEYDOWN too

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Turns a notification into a short line that tests can compare. Codes that are not recorded give
// an empty string, which the caller drops.
inline std::string Describe(const NMHDR* hdr) {
  char line[96];
  // Both structures begin with the NMHDR, so the casts point at the same address. Their other
  // fields may be read only under the codes that send that structure.
  const auto* lv = reinterpret_cast<const NMLISTVIEW*>(hdr);
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
  switch (hdr->code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED:
      // Selecting and focusing row 2 reads "CHANGED 2 0->3", as the focused state is 1 and the
      // selected state 2.
      std::snprintf(line, sizeof line, "%s %d %u->%u", hdr->code == LVN_ITEMCHANGING ? "CHANGING" : "CHANGED",
                    lv->iItem, lv->uOldState, lv->uNewState);
      return line;
    case LVN_INSERTITEM: std::snprintf(line, sizeof line, "INSERT %d", lv->iItem); return line;
    case LVN_DELETEITEM: std::snprintf(line, sizeof line, "DELETE %d", lv->iItem); return line;
    case LVN_DELETEALLITEMS: std::snprintf(line, sizeof line, "DELETEALL %d", lv->iItem); return line;
    case NM_CLICK: std::snprintf(line, sizeof line, "CLICK %d,%d", act->iItem, act->iSubItem); return line;
    case NM_DBLCLK: std::snprintf(line, sizeof line, "DBLCLK %d,%d", act->iItem, act->iSubItem); return line;
    case NM_RCLICK: std::snprintf(line, sizeof line, "RCLICK %d,%d", act->iItem, act->iSubItem); return line;
    case NM_SETFOCUS: return "SETFOCUS";
    case NM_KILLFOCUS: return "KILLFOCUS";
    case LVN_KEYDOWN:
      std::snprintf(line, sizeof line, "KEY %u", reinterpret_cast<const NMLVKEYDOWN*>(hdr)->wVKey);
      return line;
    default: return {};
  }
}

// Runs on the UI thread and writes to the shared Notes, from which the test thread reads.
inline LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->idFrom == kListId) {
      std::string line = Describe(hdr);
      // Key notifications are kept only on request, so tests that press keys for other reasons do
      // not find them among their lines.
      if (!line.empty() && (hdr->code != LVN_KEYDOWN || Notes::Get().keys)) Notes::Get().Add(line);
      // TRUE tells the list not to send a separate LVN_DELETEITEM for each row.
      if (hdr->code == LVN_DELETEALLITEMS) return Notes::Get().deleteAllAnswer ? TRUE : FALSE;
    }
    // Zero also lets a change announced by LVN_ITEMCHANGING go ahead.
    return 0;
  }
  // Must be sent and not posted: lParam points to a RECT of the caller, and the new editor's
  // handle comes back as the result.
  if (message == kMakeEditor) {
    // An in-place editor over a cell, a child of the list, as an owner opens one.
    const RECT& r = *reinterpret_cast<const RECT*>(lParam);
    // The list is the parent, so the cell's rectangle in list coordinates can be used without
    // converting it.
    HWND editor = CreateWindowExW(0, u"Edit", u"42", WS_CHILD | WS_VISIBLE | WS_BORDER, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, GetDlgItem(hwnd, kListId),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), nullptr, nullptr);
    SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return reinterpret_cast<LRESULT>(editor);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline const WCHAR* HostClass() {
  // The initialiser of a static local runs once, even with several threads, so later hosts reuse
  // the class and do not register it again.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"ListHost";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return u"ListHost";
}

struct ListSpec {
  DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS;
  DWORD exStyle = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
  int width = 480, height = 200;
  std::vector<std::pair<std::u16string, int>> columns{{u"Item", 120}, {u"Status", 100}, {u"Units", 80}};
  int fmt = LVCFMT_LEFT;
  int rows = 4;
  bool shown = true;  // made visible, or shown only once filled
};

// A host window with the list, filled with rows "row N" / "N.1" / "N.2" ..., and a spare
// edit beside it to take the focus away.
class ListHost {
 public:
  // The windows are made inside the UiThread callback, so they belong to that thread and get their
  // messages there. `spec` is captured by copy, so the callback does not depend on the caller's
  // object. The handles are used straight after, so the callback must have finished when the
  // UiThread constructor returns.
  explicit ListHost(const ListSpec& spec = {}) {
    thread_ = std::make_unique<user_test::UiThread>([this, spec] {
      top_ = CreateWindowExW(0, HostClass(), u"List host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                             spec.width + 40, spec.height + 100, nullptr, nullptr, nullptr, nullptr);
      list_ = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | (spec.shown ? WS_VISIBLE : 0) | WS_BORDER | WS_TABSTOP | spec.style,
                              10, 10, spec.width, spec.height, top_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
      other_ = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, spec.height + 20, 100,
                               24, top_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)), nullptr, nullptr);
      SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      // A mask of 0 applies all the given style bits, not just selected ones.
      SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(spec.exStyle));
      for (size_t c = 0; c < spec.columns.size(); ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        col.fmt = spec.fmt;
        col.cx = spec.columns[c].second;
        col.pszText = const_cast<LPWSTR>(spec.columns[c].first.c_str());
        col.iSubItem = static_cast<int>(c);
        SendMessageW(list_, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
      }
      for (int r = 0; r < spec.rows; ++r) AddRow(r, spec.columns.size());
      // Shown only after columns and rows are in, the way a dialog fills its list before it
      // appears.
      if (!spec.shown) ShowWindow(list_, SW_SHOW);
    });
    winplat::testing::WaitIdle(top_);
    // Drops the notifications caused by filling the list, so a test starts with an empty record.
    Notes::Get().Take();
  }
  ~ListHost() {
    // DefWindowProc answers WM_CLOSE by destroying the window, and since the message is sent this
    // happens on the thread that owns it. The children go with it.
    SendMessageW(top_, WM_CLOSE, 0, 0);
    thread_.reset();
    // The shared settings and lines are cleared after the thread object is gone, so notifications
    // from the teardown do not reach the next test.
    Notes::Get().deleteAllAnswer = false;
    Notes::Get().keys = false;
    Notes::Get().Take();
  }

  // Rows must be added in order from 0, because the sub-item texts are set at index `r`, where the
  // new item has to be.
  void AddRow(int r, size_t columns) {
    std::u16string text = u"row " + Number(r);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = r;
    item.pszText = text.data();
    // Differs from the row index on purpose of telling them apart: row 3 carries 103.
    item.lParam = 100 + r;
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (size_t c = 1; c < columns; ++c) {
      std::u16string cell = Number(r) + u"." + Number(static_cast<int>(c));
      LVITEMW sub{};
      sub.iSubItem = static_cast<int>(c);
      sub.pszText = cell.data();
      SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&sub));
    }
  }
  // Builds the digits from the right: 42 gives "2", then "42". The loop body runs before the test,
  // so 0 gives "0". Negative numbers are not handled.
  static std::u16string Number(int n) {
    std::u16string s;
    do s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10)); while ((n /= 10) > 0);
    return s;
  }

  // The notifications since the last call, once the list's thread is idle.
  std::vector<std::string> Take() {
    // Waiting first lets the list's thread finish the input already under way, so its
    // notifications are in the record.
    winplat::testing::WaitIdle(top_);
    return Notes::Get().Take();
  }
  HWND top() const { return top_; }
  HWND list() const { return list_; }
  HWND other() const { return other_; }

 private:
  // The thread is started in the constructor body, after the handles below have been set to null,
  // so those initial values cannot overwrite what the callback stores.
  std::unique_ptr<user_test::UiThread> thread_;
  HWND top_ = nullptr, list_ = nullptr, other_ = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace listview_test
