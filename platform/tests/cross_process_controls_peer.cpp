// A GUI program for the cross-process control tests: a top-level window "Controls Peer" with a
// tree view (Printers > V820, V820 Backup; Cards) and a report list view of two columns and
// three rows. It reports on standard output the tree's selection and the list's focused row;
// posted WM_APP+1 opens the Open file dialog and reports the path chosen, or "cancel".
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <string>

namespace {

// Both are set in WM_CREATE, which runs inside CreateWindowExW, so they are filled in before main
// prints them. AddItem and FillList send to them and must not run earlier.
HWND tree = nullptr;
HWND list = nullptr;

// With a length of -1 the count includes the terminating null, so "V820" gives n = 5 and a string
// of 4 bytes. Text that needs more than 1024 bytes makes the conversion return 0, which gives an
// empty string.
std::string Utf8(const WCHAR* text) {
  char buffer[1024];
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

void Report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Output to a pipe is normally buffered in blocks, so without the flush the reader would wait
  // for a line still held in this process.
  std::fflush(stdout);
}

// Returns the new item so that it can serve as the parent of later ones. TVI_LAST keeps siblings
// in the order of the calls, and the test relies on that order when it indexes the items.
HTREEITEM AddItem(HTREEITEM parent, const WCHAR* text) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<WCHAR*>(text);
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void FillList() {
  const WCHAR* columns[] = {u"Job", u"Status"};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 100;
    column.pszText = const_cast<WCHAR*>(columns[c]);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  const WCHAR* rows[][2] = {{u"Badge 1", u"Printed"}, {u"Badge 2", u"Printing"}, {u"Badge 3", u"Queued"}};
  for (int r = 0; r < 3; ++r) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = r;
    item.pszText = const_cast<WCHAR*>(rows[r][0]);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The row exists after the insert, so its second column is set as text of the same item.
    // LVM_SETITEMTEXTW takes the row from wParam and the column from iSubItem.
    item.iSubItem = 1;
    item.pszText = const_cast<WCHAR*>(rows[r][1]);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
  }
}

void OpenFile(HWND owner) {
  // Serves both ways: it holds the name offered at first and receives the full path chosen, hence
  // the size of MAX_PATH.
  WCHAR path[MAX_PATH] = u"card.ccfg";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  // Pairs of name and pattern, each ended by a null. The literal's own terminator follows the last
  // written \0 and makes the double null that ends the list.
  ofn.lpstrFilter = u"Config File (*.ccfg)\0*.ccfg\0All Files (*.*)\0*.*\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = u"Load Settings";
  // The call runs the dialog's own message loop and returns only when it closes. Zero means a
  // failure as well as a cancel, so both are reported as "cancel".
  Report(GetOpenFileNameW(&ofn) ? "file " + Utf8(path) : std::string("cancel"));
}

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | WS_BORDER |
                             TVS_HASBUTTONS | TVS_HASLINES, 10, 10, 180, 150, hwnd, nullptr, nullptr,
                             nullptr);
      list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT |
                             LVS_SHOWSELALWAYS, 200, 10, 220, 150, hwnd, nullptr, nullptr, nullptr);
      HTREEITEM printers = AddItem(TVI_ROOT, u"Printers");
      AddItem(printers, u"V820");
      AddItem(printers, u"V820 Backup");
      AddItem(TVI_ROOT, u"Cards");
      FillList();
      return 0;
    }
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      // The notification identifies the new item by its handle but does not supply its text, so
      // the text is asked of the tree, at most 63 characters and the null.
      if (header->code == TVN_SELCHANGEDW) {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        WCHAR text[64] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = change->itemNew.hItem;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        Report("tree " + Utf8(text));
      } else if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // This notification also comes for focus changes and for rows losing the selection. Only
        // the step from unselected to selected is reported, so moving from row 0 to row 2 prints
        // just "list 2".
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
          Report("list " + std::to_string(change->iItem));
      }
      return 0;
    }
    case WM_APP + 1:
      OpenFile(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PeerProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = u"ControlsPeer";
  if (!RegisterClassExW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, u"ControlsPeer", u"Controls Peer", WS_OVERLAPPEDWINDOW, 120, 100,
                              450, 210, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  // Printed once the window and both controls exist. The reader depends on the order window, tree,
  // list and on decimal numbers.
  std::printf("ready %llu %llu %llu\n",
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)),
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(tree)),
              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(list)));
  std::fflush(stdout);
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
