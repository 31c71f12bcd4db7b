// The standard controls of the class library, over the window system's control classes.
#pragma once

// Adds only its runtime class to CWnd; all behaviour is inherited.
class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
};

// Push buttons, check boxes and radio buttons are one window class; the BS_ bits in the style
// given to Create choose between them.
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TEXT("Button"), caption, style, rect, parent, id);
  }
  // 0 is unchecked, 1 checked, 2 the undetermined state of a three-state box. A push button gives
  // 0.
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  // The parent gets no click notification for this, so code that reacts to clicks must be called
  // separately.
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  // Returns the former icon, null if there was none. The button does not take ownership: the
  // handle must live as long as it is shown, and the caller destroys it.
  HICON SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(
        SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
  }
  // Ownership is as for SetIcon, and the former bitmap comes back.
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(
        SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TEXT("Edit"), TEXT(""), style, rect, parent, id);
  }
  // 0 and -1 select the whole text; a start of -1 removes the selection. Setting the selection
  // does not scroll by itself, hence the second message.
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  void GetSel(int& start, int& end) const {
    // The positions are fetched through pointers because the message's return value has just 16
    // bits for each, too few for long texts.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
  }
  // With nothing selected the text goes in at the caret. `canUndo` decides whether the user can
  // undo it.
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
  }
  BOOL SetReadOnly(BOOL readOnly = TRUE) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)));
  }
  // Does the same as SetLimitText, as both messages have one value. 0 stands for the largest limit
  // the control has. The limit holds for what the user enters, not for text set by the program.
  void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars)); }
  void SetLimitText(UINT chars) { SendMessage(EM_SETLIMITTEXT, chars); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
  // The hint shows while a single-line edit is empty; it is not part of the text. Needs version 6
  // of the common controls.
  BOOL SetCueBanner(LPCWSTR text, BOOL showWhenFocused = FALSE) {
    return static_cast<BOOL>(SendMessage(EM_SETCUEBANNER, static_cast<WPARAM>(showWhenFocused),
                                         reinterpret_cast<LPARAM>(text)));
  }
  // At least 1, also for an empty edit.
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  // The height in `rect` includes the opened list, so one sized for the closed box alone can leave
  // the list no room.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TEXT("ComboBox"), TEXT(""), style, rect, parent, id);
  }
  // A sorting box places the text by order, so use the returned index rather than the count.
  // Negative on failure.
  int AddString(LPCWSTR text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  // Goes in at `index` even in a sorting box; -1 appends.
  int InsertString(int index, LPCWSTR text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text)));
  }
  // Returns how many strings remain; those after `index` move down by one.
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // -1 clears the selection, and the answer is then -1 as well, though nothing failed. The parent
  // is not notified of a change made here.
  int SetCurSel(int index) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
  }
  // The search begins after `startAfter` and wraps round, so -1 covers the list from its start.
  // Case is ignored; -1 if not found.
  int FindStringExact(int startAfter, LPCWSTR text) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter),
                                        reinterpret_cast<LPARAM>(text)));
  }
  // Counts characters without the terminating null, or gives -1 for a bad index.
  int GetLBTextLen(int index) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
  }
  void GetLBText(int index, CString& text) const;
  // `text` must have room for GetLBTextLen + 1 characters, as no size is passed: "Red" needs 4.
  int GetLBText(int index, LPWSTR text) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text)));
  }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
};

// Calls mirror those of CComboBox with the list box's own messages; indices, sorting and -1 for
// failure work alike.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  int AddString(LPCWSTR text) {
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  int InsertString(int index, LPCWSTR text) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text)));
  }
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  // For single-selection lists only; -1 clears the selection.
  int SetCurSel(int index) {
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index)));
  }
  void GetText(int index, CString& text) const;
  int FindStringExact(int startAfter, LPCWSTR text) const {
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter),
                                        reinterpret_cast<LPARAM>(text)));
  }
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  // The control needs the SS_ICON style to show it. The former icon is returned, and the caller
  // stays the owner of both.
  HICON SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
  }
  // Goes with the SS_BITMAP style; the handle must outlive its display.
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
};
