// The extended application class the programs derive from.
#pragma once

#include <afxwin.h>

class CWinAppEx : public CWinApp {
  DECLARE_DYNAMIC(CWinAppEx)
 public:
  // Resource smart update re-reads toolbars and menus changed since the last run; the
  // programs here have none, so the flag is only kept.
  explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE)
      : m_bResourceSmartUpdate(resourceSmartUpdate) {}

  BOOL m_bResourceSmartUpdate;
};
