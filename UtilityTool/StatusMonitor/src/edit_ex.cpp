/*
 * The setters store colours under a lock and invalidate the control; the repaint's reflected
 * WM_CTLCOLOR then reads them under the same lock.
 */
#include "edit_ex.h"

BEGIN_MESSAGE_MAP(CEditEx, CEdit)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CEditEx::CEditEx() = default;

CEditEx::~CEditEx() {
  for (const auto& [color, brush] : brushes_) DeleteObject(brush);
}

void CEditEx::SetTextColor(COLORREF color) {
  {
    std::lock_guard lock(colorsLock_);
    textColor_ = color;
    textColorSet_ = true;
  }
  Repaint();
}

void CEditEx::SetBkColor(COLORREF color) {
  {
    std::lock_guard lock(colorsLock_);
    bkColor_ = color;
    // A colour's first use inserts a null entry, filled below; later uses find the same brush.
    HBRUSH& brush = brushes_[color];
    if (!brush) brush = CreateSolidBrush(color);
    brush_ = brush;
  }
  Repaint();
}

void CEditEx::SetBkMode(int mode) {
  if (mode == TRANSPARENT || mode == OPAQUE) {
    std::lock_guard lock(colorsLock_);
    bkMode_ = mode;
  }
  Repaint();
}

void CEditEx::Repaint() {
  if (GetSafeHwnd()) Invalidate(TRUE);
}

HBRUSH CEditEx::CtlColor(CDC* dc, UINT) {
  std::lock_guard lock(colorsLock_);
  if (textColorSet_) dc->SetTextColor(textColor_);
  // Until SetBkColor has stored a brush, null leaves the background to the default handling.
  if (!brush_) return nullptr;
  dc->SetBkColor(bkColor_);
  dc->SetBkMode(bkMode_);
  return brush_;
}
