// The standard controls of the class library.
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
