// The context of one property sheet of the user-interface plug-in, as the setting accessors
// use it.
#pragma once

#include <windows.h>

#include "named_settings.h"
#include "private_devmode.h"

struct SheetContext {
  PrivateDevmode* PrivateDm;  // the private part the sheet edits
  DEVMODEW* PublicDm;         // the public record the sheet edits
  HANDLE Printer;
  NamedSettingTable Settings;  // built once when the document sheet is created
  // Held while a public field is written (document sheet only).
  CRITICAL_SECTION Lock;
};
