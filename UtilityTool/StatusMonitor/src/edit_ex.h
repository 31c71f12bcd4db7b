// The status window's status text edit. It keeps the colours it paints itself in; until they
// are set it paints as a plain edit.
#pragma once

#include <afxwin.h>

class CEditEx : public CEdit {
 public:
  CEditEx();
  ~CEditEx() override;

  DECLARE_MESSAGE_MAP()

 private:
  COLORREF textColor_ = 0;
  COLORREF bkColor_ = 0;
  // 1 transparent, 2 opaque.
  int bkMode_ = TRANSPARENT;
  HBRUSH brush_ = nullptr;
};
