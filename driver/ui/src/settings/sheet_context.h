// The context of one property sheet of the user-interface plug-in: made on the sheet's heap
// when the sheet is created, handed to every page as its lParam and kept in the page's
// DWLP_USER slot, destroyed and freed when the sheet is destroyed.
#pragma once

#include <windows.h>
#include <compstui.h>
#include <prcomoem.h>

#include "critical_section.h"
#include "named_settings.h"
#include "private_devmode.h"

class FeatureList;

struct SheetContext {
  HANDLE ComPropSheet;  // document sheet only
  OEMUIPSPARAM* UiParams;
  IPrintCoreHelper* CoreHelper;  // document sheet only
  HANDLE Heap;
  POEMUIOBJ UiObject;
  ::FeatureList* FeatureList;  // document sheet with a core helper only
  PFNCOMPROPSHEET ComPropSheetFn;  // document sheet only
  PrivateDevmode* PrivateDm;  // the private part the sheet edits
  DEVMODEW* PublicDm;         // the public record the sheet edits
  HANDLE Printer;
  NamedSettingTable Settings;  // built once when the document sheet is created
  // The page last activated: 0 none yet, 1 "Card && Ribbon", 2 "Graphics",
  // 3 "Graphics(Back)", 4 "Maintenance".
  DWORD ActivePage;
  WCHAR DriverName[260];   // device sheet (and document sheet) only
  WCHAR PrinterName[260];  // device sheet (and document sheet) only
  DWORD FeaturesPushed;    // 1 once the "Card && Ribbon" page's apply pushed the features
  DWORD IsNetworkPrinter;
  DWORD NoPermission;  // opened with DM_NOPERMISSION
  // Held while a public field is written (document sheet only).
  CriticalSection Lock;
};
