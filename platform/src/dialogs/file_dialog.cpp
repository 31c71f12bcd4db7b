// GetOpenFileNameW and GetSaveFileNameW: a modal dialog made from a template in memory, with
// the folder it looks in, a path edit, the filter list and Open/Save and Cancel buttons.
#include "dialogs/file_dialog_internal.h"

#include "files/paths.h"

#include <winplat/commdlg.h>
#include <winplat/controls.h>
#include <winplat/dialogs.h>
#include <winplat/errors.h>
#include <winplat/files.h>
#include <winplat/kernel.h>

#include <algorithm>
#include <mutex>

namespace winplat::dialogs {
namespace {

// Kept per thread, so one thread's dialog does not disturb another's error. Show clears it first;
// after a FALSE return, 0 therefore means the dialog was closed without a choice.
thread_local DWORD tLastError = 0;

// Lives on Show's stack for the length of the modal call. DialogProc reaches it through DWLP_USER,
// Choose leaves the outcome in chosen and filterIndex, and Show reads both once the dialog has
// ended.
struct Run {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  std::u16string title;
  std::vector<FilterEntry> filters;
  Start start;
  std::u16string folder;  // where it looks now
  std::u16string chosen;
  // Counts from 0, with -1 for no selection, while nFilterIndex counts from 1: Init subtracts one
  // and Show adds it back.
  int filterIndex = -1;
};

// Guards Dialogs(), which dialogs on different threads share. Hold it for every access to the
// list.
std::mutex& DialogsLock() {
  static std::mutex lock;
  return lock;
}
std::vector<OpenFileDialog>& Dialogs() {
  static std::vector<OpenFileDialog> dialogs;
  return dialogs;
}

// Runs on WM_DESTROY, so the entry goes however the window ends. A window that is not in the list
// changes nothing.
void Forget(HWND dialog) {
  std::lock_guard<std::mutex> lock(DialogsLock());
  auto& all = Dialogs();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [dialog](const OpenFileDialog& d) { return d.hwnd == dialog; }),
            all.end());
}

// The kind has to match too: an existing file asked for as a folder gives false.
bool Exists(const std::u16string& path, bool folder) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// The buffer has one unit more for the terminator. It is then cut to the count really copied, so
// no zeros trail the text.
std::u16string TextOf(HWND control) {
  const int n = GetWindowTextLengthW(control);
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), n + 1)));
  return text;
}

// The user is back at the edit with its text selected, to type the name again.
void BackToEdit(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kPathId);
  // WM_NEXTDLGCTL, unlike a bare SetFocus, lets the dialog manager keep its default button in step
  // with the focus.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
  SendMessageW(edit, EM_SETSEL, 0, -1);
}

// The edit gets the focus back whatever the answer, which is returned for the overwrite question
// in Choose.
int Warn(HWND dialog, const std::u16string& text, const std::u16string& caption, UINT type) {
  const int answer = MessageBoxW(dialog, text.c_str(), caption.c_str(), type);
  BackToEdit(dialog);
  return answer;
}

// Open or Save pressed: the typed name is chosen, or the dialog says why not and stays.
void Choose(HWND dialog, Run& run) {
  const std::u16string typed = TextOf(GetDlgItem(dialog, kPathId));
  // An empty or blank edit is ignored without a message, and the dialog stays open.
  if (typed.find_first_not_of(u' ') == std::u16string::npos) return;
  const std::optional<std::u16string> resolved = ResolveTyped(run.folder, typed);
  if (!resolved) {
    Warn(dialog, typed + u"\nThe file name is not valid.", run.title, MB_OK | MB_ICONWARNING);
    return;
  }
  // Tested before the default extension is added; otherwise typing "sub" with the default "txt"
  // would ask for sub.txt instead of entering the folder sub.
  if (Exists(*resolved, true)) {
    // A folder typed: the dialog looks there now.
    run.folder = *resolved;
    SetDlgItemTextW(dialog, kFolderId, run.folder.c_str());
    SetDlgItemTextW(dialog, kPathId, u"");
    BackToEdit(dialog);
    return;
  }
  const std::u16string path = WithDefaultExtension(*resolved, run.ofn->lpstrDefExt);
  const auto [folder, name] = SplitLastComponent(path);
  const DWORD flags = run.ofn->Flags;
  // OFN_FILEMUSTEXIST brings the folder check with it, so a missing folder is reported as a bad
  // path and not as a missing file.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !Exists(std::u16string(folder), true)) {
    Warn(dialog, path + u"\nPath does not exist.\nCheck the path and try again.", run.title,
         MB_OK | MB_ICONWARNING);
    return;
  }
  if ((flags & OFN_FILEMUSTEXIST) && !Exists(path, false)) {
    Warn(dialog, std::u16string(name) + u"\nFile not found.\nCheck the file name and try again.",
         run.title, MB_OK | MB_ICONWARNING);
    return;
  }
  // The order of the conditions matters: the question appears only for a save with the flag set
  // and a file already there. Any answer but Yes returns to the edit with nothing chosen.
  if (run.save && (flags & OFN_OVERWRITEPROMPT) && Exists(path, false) &&
      Warn(dialog, std::u16string(name) + u" already exists.\nDo you want to replace it?",
           u"Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  run.chosen = path;
  // Read while the controls still exist. CB_ERR becomes -1, which makes Show leave nFilterIndex as
  // the caller set it.
  const LRESULT selected = SendDlgItemMessageW(dialog, kFilterId, CB_GETCURSEL, 0, 0);
  run.filterIndex = selected == CB_ERR ? -1 : static_cast<int>(selected);
  EndDialog(dialog, IDOK);
}

void Init(HWND dialog, Run& run) {
  SetWindowTextW(dialog, run.title.c_str());
  SetDlgItemTextW(dialog, kFolderId, run.folder.c_str());
  // The list is made without CBS_SORT, so a position in it is also the position in run.filters.
  for (const FilterEntry& f : run.filters)
    SendDlgItemMessageW(dialog, kFilterId, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(f.text.c_str()));
  if (!run.filters.empty()) {
    const DWORD index = run.ofn->nFilterIndex;
    // With three filters, nFilterIndex 2 selects entry 1, while 0 or 4 falls back to the first
    // entry.
    run.filterIndex = index >= 1 && index <= run.filters.size() ? static_cast<int>(index - 1) : 0;
    SendDlgItemMessageW(dialog, kFilterId, CB_SETCURSEL, static_cast<WPARAM>(run.filterIndex), 0);
  }
  HWND edit = GetDlgItem(dialog, kPathId);
  SetWindowTextW(edit, run.start.name.c_str());
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  // Registered last, once the controls are filled. The entry is a copy of the starting state and
  // does not follow later folder changes.
  std::lock_guard<std::mutex> lock(DialogsLock());
  Dialogs().push_back({dialog, run.save, run.title, run.filters, run.filterIndex, run.start.name,
                       run.folder, run.ofn->Flags, run.ofn->hwndOwner, GetCurrentThreadId()});
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer. Messages can arrive before that, hence the null
  // test under WM_COMMAND.
  auto* run = reinterpret_cast<Run*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      Init(dialog, *reinterpret_cast<Run*>(lParam));
      return FALSE;  // the focus is on the edit
    case WM_COMMAND:
      // BN_CLICKED is 0, which also lets through the IDOK and IDCANCEL that the dialog manager
      // sends for Enter and Esc. Notifications with other codes are not handled.
      if (!run || HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == IDOK) Choose(dialog, *run);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      Forget(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

// A DLGTEMPLATEEX in dialog units.
class TemplateWriter {
 public:
  // Low byte first, the order a template in memory has, whatever the host's own order.
  void Word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w & 0xFF));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
  }
  void Text(std::u16string_view s) {
    for (char16_t c : s) Word(static_cast<WORD>(c));
    Word(0);
  }
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  // The words 1 and 0xFFFF are the version and signature that mark the extended template. The
  // count in items must equal the number of Item calls that follow.
  void Header(DWORD style, WORD items, short cx, short cy, std::u16string_view caption) {
    Word(1);
    Word(0xFFFF);
    Dword(0);  // help id
    Dword(0);  // extended style
    Dword(style);
    Word(items);
    for (short v : {short{0}, short{0}, cx, cy}) Word(static_cast<WORD>(v));
    Word(0);  // menu
    Word(0);  // class
    Text(caption);
    // The font block belongs here only because the style has DS_SETFONT; without that flag a
    // reader would take these bytes for the first item.
    Word(8);              // points
    Word(400);            // weight
    bytes_.push_back(0);  // italic
    bytes_.push_back(1);  // charset
    Text(u"MS Shell Dlg");
  }
  // Each item has to start on a DWORD boundary, so padding comes before it and not after the
  // previous text.
  void Item(WORD atom, std::u16string_view text, DWORD style, short x, short y, short cx, short cy,
            int id) {
    Align();
    Dword(0);  // help id
    Dword(0);  // extended style
    Dword(style | WS_CHILD | WS_VISIBLE);
    for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Dword(static_cast<DWORD>(id));
    // 0xFFFF announces a class atom in the next word instead of a class name.
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0);  // no creation data
  }
  const std::vector<BYTE>& Bytes() {
    Align();
    return bytes_;
  }

 private:
  std::vector<BYTE> bytes_;
};

// The predefined atoms of the standard control classes in dialog templates.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kComboBox = 0x85;

// The order of items is also the tab order, and a label's mnemonic moves to the control after it,
// so each label stands just before its partner.
std::vector<BYTE> DialogTemplate(const Run& run) {
  TemplateWriter t;
  t.Header(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 8, 280, 64,
           run.title);
  t.Item(kStatic, run.save ? u"Save &in:" : u"Look &in:", SS_LEFT, 7, 9, 45, 8, kFolderLabelId);
  // SS_NOPREFIX shows an ampersand in a folder name as it is.
  t.Item(kStatic, u"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 55, 9, 218, 8, kFolderId);
  t.Item(kStatic, u"File &name:", SS_LEFT, 7, 28, 45, 8, kNameLabelId);
  t.Item(kEdit, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 55, 26, 160, 12, kPathId);
  t.Item(kStatic, run.save ? u"Save as &type:" : u"Files of &type:", SS_LEFT, 7, 46, 45, 8,
         kFilterLabelId);
  // The height of 100 takes in the dropped-down list, not just the closed box.
  t.Item(kComboBox, u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 55, 44, 160, 100, kFilterId);
  t.Item(kButton, run.save ? u"&Save" : u"&Open", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 223, 25,
         50, 14, IDOK);
  t.Item(kButton, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 223, 43, 50, 14, IDCANCEL);
  return t.Bytes();
}

// Checks the structure, runs the dialog, then writes the result back. The caller's fields change
// only after OK, though nFilterIndex is updated even when the path turns out too long for
// lpstrFile.
BOOL Show(OPENFILENAMEW* ofn, bool save) {
  tLastError = 0;
  if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEW) &&
               ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
    tLastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    tLastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner)) {
    tLastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  Run run;
  run.ofn = ofn;
  run.save = save;
  run.title = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (save ? u"Save As" : u"Open");
  run.filters = ParseFilter(ofn->lpstrFilter);
  run.start = StartOf(*ofn);
  run.folder = run.start.folder;
  const std::vector<BYTE> t = DialogTemplate(run);
  // Returns only when the dialog has ended, so the template and run on this stack outlive their
  // use.
  const INT_PTR result =
      DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), ofn->hwndOwner,
                              DialogProc, reinterpret_cast<LPARAM>(&run));
  if (result == -1) {
    tLastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  if (result != IDOK) return FALSE;
  if (run.filterIndex >= 0) ofn->nFilterIndex = static_cast<DWORD>(run.filterIndex + 1);
  tLastError = DeliverPath(*ofn, run.chosen);
  return tLastError == 0;
}

}  // namespace

// Hands out a copy made under the lock, so the caller can walk it while dialogs open and close; a
// window in it may be gone by then.
std::vector<OpenFileDialog> OpenFileDialogs() {
  std::lock_guard<std::mutex> lock(DialogsLock());
  return Dialogs();
}

}  // namespace winplat::dialogs

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  return winplat::dialogs::Show(ofn, false);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) {
  return winplat::dialogs::Show(ofn, true);
}

// Reading does not clear the value; the next dialog call on the thread does.
DWORD CommDlgExtendedError() {
  return winplat::dialogs::tLastError;
}
