// The common file dialogs of the class library.
#pragma once

#include <afxwin.h>
#include <commdlg.h>

#include <vector>

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // `filter` pairs a text and its patterns, each ended by '|', the whole by "||":
  // "Config File (*.ccfg)|*.ccfg||".
  explicit CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt = nullptr,
                       LPCWSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LPCWSTR filter = nullptr, CWnd* parent = nullptr, DWORD size = 0,
                       BOOL vistaStyle = TRUE);

  // IDOK with the chosen path, IDCANCEL when the user cancelled or the dialog failed.
  INT_PTR DoModal() override;
  CString GetPathName() const { return CString(m_ofn.lpstrFile); }
  CString GetFileName() const;
  CString GetFileExt() const;

  OPENFILENAMEW m_ofn{};

 private:
  BOOL open_;
  CString defaultExt_;
  CString filter_;
  std::vector<WCHAR> file_;
};
