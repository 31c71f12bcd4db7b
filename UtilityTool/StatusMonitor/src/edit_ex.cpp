#include "edit_ex.h"

BEGIN_MESSAGE_MAP(CEditEx, CEdit)
END_MESSAGE_MAP()

CEditEx::CEditEx() = default;

CEditEx::~CEditEx() {
  if (brush_) DeleteObject(brush_);
}
