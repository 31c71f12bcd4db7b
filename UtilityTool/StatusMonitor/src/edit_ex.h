// The status window's status text edit. It keeps the colours it paints itself in; until a
// background colour is set it paints as a plain edit.
#pragma once

#include <afxwin.h>

#include <map>
#include <mutex>

class CEditEx : public CEdit {
 public:
  CEditEx();
  ~CEditEx() override;

  // Each stores its value and repaints the whole control, erasing it.
  void SetTextColor(COLORREF color);
  void SetBkColor(COLORREF color);
  // 1 transparent, 2 opaque; other values are not stored.
  void SetBkMode(int mode);

 protected:
  // The reflected WM_CTLCOLOR: the stored colours and the background brush, or no brush.
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);

  DECLARE_MESSAGE_MAP()

 private:
  void Repaint();

  // The colours change on the window's workers while the window thread paints.
  std::mutex colorsLock_;
  COLORREF textColor_ = 0;
  COLORREF bkColor_ = 0;
  bool textColorSet_ = false;
  int bkMode_ = TRANSPARENT;
  HBRUSH brush_ = nullptr;
  // One brush per colour used, kept to the end: a paint may still hold the brush of the
  // colour before.
  std::map<COLORREF, HBRUSH> brushes_;
};
