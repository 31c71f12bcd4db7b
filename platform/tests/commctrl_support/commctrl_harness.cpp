// The shared part of the common controls tests.
#include <gtest/gtest.h>

#include "commctrl_harness.h"

#include "../ui_thread_end.h"

#include <utility>

namespace commctrl_test {

// The order matters: Fill puts "Card Type Config" under the entry just before "Ribbon", which is
// "Card Settings".
const char16_t* const kRootItems[12] = {
    u"Printer Information", u"Card Settings", u"Ribbon",  u"Magnetic Encoder",
    u"Network",             u"Heater",        u"Cleaning", u"Sensors",
    u"Counters",            u"Firmware",      u"Colour",   u"Service"};

// Set by the test's thread and read by the dialog's thread in CommonProc, hence atomic. While
// true, each UDN_DELTAPOS is answered with TRUE, which refuses the step.
std::atomic<bool> refuseDelta{false};

// One log for both threads; a static local is initialised once even when they get here together.
Log& Log::Get() {
  static Log log;
  return log;
}

void Log::Add(std::string entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(std::move(entry));
}

std::vector<std::string> Log::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Reads and empties in one step under the lock, so an entry the dialog's thread adds meanwhile
  // is neither lost nor taken twice.
  return std::exchange(entries_, {});
}

// Works on UTF-16 units: each one outside ASCII becomes "?", so a surrogate pair gives two.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

namespace {

// Asks the tree for the text while a notification is being handled. A null item, such as the old
// one when nothing was selected, is logged as "-"; texts are cut to the buffer, 127 characters and
// the terminator.
std::string ItemText(HWND tree, HTREEITEM item) {
  if (!item) return "-";
  WCHAR buffer[128] = {};
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE | TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = 128;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return Narrow(buffer);
}

// Tells the state carried in the notification itself, not the one the tree would report if asked
// now.
std::string Selected(const TVITEMW& item) { return (item.state & TVIS_SELECTED) ? "1" : "0"; }

// The same number has a different name for each sender: 8 is TB_ENDTRACK from a trackbar and
// SB_ENDSCROLL from an up-down control. The table is indexed by code, so its order must follow the
// TB_ values from 0 to 8.
const char* ScrollName(WORD code, bool trackbar) {
  if (trackbar) {
    static const char* const kNames[] = {"TB_LINEUP",        "TB_LINEDOWN",   "TB_PAGEUP",
                                         "TB_PAGEDOWN",      "TB_THUMBPOSITION", "TB_THUMBTRACK",
                                         "TB_TOP",           "TB_BOTTOM",     "TB_ENDTRACK"};
    return code <= TB_ENDTRACK ? kNames[code] : "?";
  }
  switch (code) {
    case SB_THUMBPOSITION: return "SB_THUMBPOSITION";
    case SB_ENDSCROLL: return "SB_ENDSCROLL";
    default: return "?";
  }
}

void Fill(HWND dialog) {
  HWND spin = GetDlgItem(dialog, IDC_SPIN);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_COPIES)), 0);
  SendMessageW(spin, UDM_SETRANGE32, 1, 250);
  // A single step size of 1, so holding an arrow does not make the steps grow.
  UDACCEL accel{200, 1};
  SendMessageW(spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  SendMessageW(spin, UDM_SETPOS32, 0, 1);

  HWND brightness = GetDlgItem(dialog, IDC_BRIGHTNESS);
  // The two limits travel as 16-bit halves: -100 is packed as 0xFF9C and read back as a signed
  // number.
  SendMessageW(brightness, TBM_SETRANGE, TRUE, MAKELONG(-100, 100));
  SendMessageW(brightness, TBM_SETTICFREQ, 10, 0);
  SendMessageW(brightness, TBM_SETPAGESIZE, 0, 10);
  SendMessageW(brightness, TBM_SETPOS, TRUE, 0);
  HWND level = GetDlgItem(dialog, IDC_LEVEL);
  SendMessageW(level, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  SendMessageW(level, TBM_SETTICFREQ, 1, 0);
  SendMessageW(level, TBM_SETPAGESIZE, 0, 1);
  SendMessageW(level, TBM_SETPOS, TRUE, 3);

  SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETRANGE32, 0, 10);
  // The picture test relies on 4 of 10: it looks for the bar's colour up to three tenths of the
  // width and for none of it from the middle on.
  SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETPOS, 4, 0);

  HWND tree = GetDlgItem(dialog, IDC_TREE);
  HTREEITEM previous = nullptr;
  for (const char16_t* text : kRootItems) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(text);
    HTREEITEM item = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (std::u16string(text) == u"Ribbon") {
      // "Card Type Config" goes under the item just before.
      insert.hParent = previous;
      // The structure is used again with only parent and text changed, so the child also goes in
      // last and with text only.
      insert.item.pszText = const_cast<LPWSTR>(u"Card Type Config");
      SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
    // Moved on only after the child is inserted; done earlier, "Ribbon" would become the parent.
    previous = item;
  }
}

// Turns what the controls report into log lines. Each begins with the control's id and a space,
// which TakeOf relies on to pick out one control.
INT_PTR CALLBACK CommonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Fill(dialog);
      return TRUE;
    case WM_COMMAND:
      // BN_CLICKED is 0, so the bare IDCANCEL that TearDown posts passes this test just as a real
      // button click does.
      if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == BN_CLICKED)
        EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      HWND from = reinterpret_cast<HWND>(lParam);
      const bool trackbar =
          from && (GetDlgCtrlID(from) == IDC_BRIGHTNESS || GetDlgCtrlID(from) == IDC_LEVEL);
      std::string entry = std::to_string(from ? GetDlgCtrlID(from) : 0) +
                          (message == WM_HSCROLL ? " WM_HSCROLL " : " WM_VSCROLL ") +
                          ScrollName(LOWORD(wParam), trackbar);
      if (trackbar) {
        // Asked from the trackbar, because only the two thumb codes carry a position in the high
        // word. That one is logged as "hi=" and goes through short, so that -100 does not read as
        // 65436.
        const int pos = static_cast<int>(SendMessageW(from, TBM_GETPOS, 0, 0));
        entry.append(" ").append(std::to_string(pos));
        if (LOWORD(wParam) == TB_THUMBTRACK || LOWORD(wParam) == TB_THUMBPOSITION)
          entry.append(" hi=").append(std::to_string(static_cast<short>(HIWORD(wParam))));
        if (GetDlgCtrlID(from) == IDC_LEVEL) SetDlgItemInt(dialog, IDC_LEVEL_TEXT, static_cast<UINT>(pos), TRUE);
      } else {
        entry.append(" ").append(std::to_string(static_cast<short>(HIWORD(wParam))));
      }
      Log::Get().Add(entry);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      const std::string id = std::to_string(header->idFrom);
      LRESULT result = 0;
      switch (header->code) {
        case UDN_DELTAPOS: {
          const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
          // The notification comes before the change, so this is still the old position: a step up
          // from 1 logs "1 +1 now=1".
          const int now = static_cast<int>(SendMessageW(header->hwndFrom, UDM_GETPOS32, 0, 0));
          Log::Get().Add(id + " UDN_DELTAPOS " + std::to_string(nm->iPos) + " " +
                         (nm->iDelta > 0 ? "+" : "") + std::to_string(nm->iDelta) +
                         " now=" + std::to_string(now));
          result = refuseDelta.load() ? TRUE : FALSE;
          break;
        }
        case TVN_SELCHANGINGW:
        case TVN_SELCHANGEDW: {
          const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(lParam);
          Log::Get().Add(id + (header->code == TVN_SELCHANGINGW ? " TVN_SELCHANGING " : " TVN_SELCHANGED ") +
                         std::to_string(nm->action) + " " + ItemText(header->hwndFrom, nm->itemOld.hItem) +
                         " " + Selected(nm->itemOld) + " > " +
                         ItemText(header->hwndFrom, nm->itemNew.hItem) + " " + Selected(nm->itemNew));
          break;
        }
        case TVN_ITEMCHANGEDW: {
          const auto* nm = reinterpret_cast<const NMTVITEMCHANGE*>(lParam);
          Log::Get().Add(id + " TVN_ITEMCHANGED " + ItemText(header->hwndFrom, nm->hItem) + " " +
                         ((nm->uStateNew & TVIS_SELECTED) ? "selected" : "unselected"));
          break;
        }
        case TVN_DELETEITEMW: {
          const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(lParam);
          Log::Get().Add(id + " TVN_DELETEITEM " + ItemText(header->hwndFrom, nm->itemOld.hItem));
          break;
        }
        case NM_CLICK:
        case NM_RETURN:
          // Only the link control's notification is an NMLINK; other controls may send a bare
          // NMHDR, and reading link fields from it would run past its end.
          if (header->idFrom == IDC_LINK) {
            const auto* nm = reinterpret_cast<const NMLINK*>(lParam);
            Log::Get().Add(id + (header->code == NM_CLICK ? " NM_CLICK " : " NM_RETURN ") +
                           std::to_string(nm->item.iLink) + " " + Narrow(nm->item.szID) + " " +
                           Narrow(nm->item.szUrl));
          } else {
            Log::Get().Add(id + (header->code == NM_CLICK ? " NM_CLICK" : " NM_RETURN"));
          }
          break;
        case NM_SETFOCUS: Log::Get().Add(id + " NM_SETFOCUS"); break;
        case NM_KILLFOCUS: Log::Get().Add(id + " NM_KILLFOCUS"); break;
        default: break;
      }
      // The TRUE returned below only says that the message was handled. The sender gets its answer
      // from DWLP_MSGRESULT, which is how a refused step reaches the up-down control.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void CommonDialog::SetUp() {
  refuseDelta = false;
  Log::Get().Take();
  ended_ = false;
  // DialogBoxParamW does not return until the dialog ends, so it runs on a thread of its own while
  // the test drives the dialog from outside.
  thread_ = std::thread([this] {
    threadId_ = GetCurrentThreadId();
    DialogBoxParamW(CommonControlsTestModule(), MAKEINTRESOURCEW(IDD_COMMON), nullptr, CommonProc, 0);
    ended_ = true;
  });
  dialog_ = winplat::testing::WaitForWindow(u"Common controls");
  ASSERT_NE(dialog_, nullptr);
  // Filling the dialog and showing it cause notifications too; once they are handled the log is
  // emptied, so a test finds only what it caused.
  winplat::testing::WaitIdle(dialog_);
  Log::Get().Take();
}

void CommonDialog::TearDown() {
  // Posted, not sent, so this thread does not wait on the dialog. A test may have closed it
  // already, and after a failed SetUp dialog_ may be null.
  if (dialog_ && IsWindow(dialog_)) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
  // The thread's id is known once it runs.
  winplat::testing::WaitUntil([this] { return threadId_.load() != 0; });
  // The thread has to be joined before the fixture goes: destroying a std::thread that is still
  // joinable ends the whole program.
  ui_thread_end::Join(thread_, threadId_, [this] { return ended_.load(); });
  Log::Get().Take();
  refuseDelta = false;
}

std::vector<std::string> CommonDialog::Take() {
  // Input still queued for the dialog is handled first, so its entries are in the log when it is
  // taken.
  winplat::testing::WaitIdle(dialog_);
  return Log::Get().Take();
}

std::vector<std::string> CommonDialog::TakeOf(int id) {
  std::vector<std::string> out;
  // The space keeps id 102 from matching entries of 1022.
  const std::string prefix = std::to_string(id) + " ";
  // Take empties the whole log, so entries of other controls are dropped here; a second TakeOf for
  // another id does not find them.
  for (auto& entry : Take())
    if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
  return out;
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  return winplat::testing::WaitUntil(condition, timeoutMs);
}

}  // namespace commctrl_test
