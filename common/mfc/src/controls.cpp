// The standard controls of the class library.
#include <afxwin.h>

#include <vector>

// Declares the run-time classes of the standard controls and reads combo box and list box entries
// into a CString, asking for the length first and then copying into a buffer with room for the
// terminating null.
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)

void CComboBox::GetLBText(int index, CString& text) const {
  const int length = GetLBTextLen(index);
  // A bad index gives a negative length; the text is emptied so that no earlier value remains.
  if (length < 0) {
    text.Empty();
    return;
  }
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1);
  const int n = GetLBText(index, buffer.data());
  text = CString(buffer.data(), n > 0 ? n : 0);
}

void CListBox::GetText(int index, CString& text) const {
  const auto length = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
  if (length < 0) {
    text.Empty();
    return;
  }
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1);
  const auto n = static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index),
                                              reinterpret_cast<LPARAM>(buffer.data())));
  // Uses the count actually copied, since LB_GETTEXTLEN may report more than the text holds.
  text = CString(buffer.data(), n > 0 ? n : 0);
}
