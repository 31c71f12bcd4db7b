// The standard controls of the class library, over the window system's control classes.
#pragma once

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
};
