// CFileDialog over GetOpenFileNameW and GetSaveFileNameW.
#include <afxdlgs.h>

// Runs the system's open and save dialogs through one OPENFILENAMEW. The constructor points it at
// the object's own buffers, DoModal adds the owner and makes the call, and the chosen path lands
// in file_. GetFileName and GetFileExt then take the path apart.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt, LPCWSTR fileName,
                         DWORD flags, LPCWSTR filter, CWnd* parent, DWORD size,
                         BOOL /*vistaStyle*/)
    : CDialog(static_cast<LPCWSTR>(nullptr), parent),
      open_(openFileDialog),
      defaultExt_(defaultExt),
      filter_(filter),
      file_(MAX_PATH * 4, 0) {
  m_ofn.lStructSize = size ? size : static_cast<DWORD>(sizeof(OPENFILENAMEW));
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.nMaxFile = static_cast<DWORD>(file_.size());
  m_ofn.lpstrFile = file_.data();
  if (fileName) ::lstrcpynW(file_.data(), fileName, static_cast<int>(file_.size()));
  if (defaultExt) m_ofn.lpstrDefExt = defaultExt_;
  if (filter) {
    // The pattern list of the common dialogs separates with NULs.
    filter_.Replace(TEXT('|'), TEXT('\0'));
    // "Text|*.txt||" becomes "Text" and "*.txt", each ended by a NUL, plus the empty string that
    // closes the list. The pointer is taken after Replace, which may move the characters.
    m_ofn.lpstrFilter = filter_;
    m_ofn.nFilterIndex = 1;
  }
}

INT_PTR CFileDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    if (main && ::IsWindow(main->m_hWnd) &&
        ::GetWindowThreadProcessId(main->m_hWnd, nullptr) == ::GetCurrentThreadId())
      owner = main->m_hWnd;
  }
  m_ofn.hwndOwner = owner;
  const BOOL chosen = open_ ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  // IDCANCEL also covers a failed call, such as a path too long for file_.
  return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
  const CString path = GetPathName();
  const int slash = path.ReverseFind(TEXT('\\'));
  return path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind(TEXT('.'));
  // Searches the name alone, so a dot in a folder does not count: "b.tar.gz" gives "gz", and a
  // name without a dot gives an empty string.
  return dot < 0 ? CString() : name.Mid(dot + 1);
}
