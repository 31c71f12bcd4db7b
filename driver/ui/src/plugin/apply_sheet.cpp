// What every document page does on apply.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "feature_list.h"
#include "settings_access.h"
#include "sheets.h"
#include "status_monitor_services.h"
#include "status_pipe.h"
#include "ui_module.h"
#include "unique_handle.h"
#include <strsafe.h>

namespace {

constexpr size_t kPipeMessageChars = 1024;

// The paper fields the core may change while the features are pushed: the card stays. A
// record too short to hold them has none to restore.
void RestorePaper(DEVMODEW* publicDm, const DEVMODEW& before) {
  if (before.dmSize < offsetof(DEVMODEW, dmFormName) + sizeof(before.dmFormName)) return;
  if (publicDm->dmPaperSize == before.dmPaperSize) return;
  publicDm->dmPaperSize = before.dmPaperSize;
  std::memcpy(publicDm->dmFormName, before.dmFormName, sizeof(publicDm->dmFormName));
  publicDm->dmPaperWidth = before.dmPaperWidth;
  publicDm->dmPaperLength = before.dmPaperLength;
}

// The printer the status monitor knows: its full name, else the device name of the record.
void TellStatusMonitor(SheetContext* context, bool show) {
  WCHAR deviceName[CCHDEVICENAME + 1] = {};
  const WCHAR* name = context->PrinterName;
  if (!name[0] && context->PublicDm) {
    std::memcpy(deviceName, context->PublicDm->dmDeviceName,
                sizeof(context->PublicDm->dmDeviceName));
    name = deviceName;
  }
  if (!name[0]) return;
  WCHAR message[kPipeMessageChars];
  if (FAILED(StringCchPrintfW(message, kPipeMessageChars, show ? kShowSmFormat : kUnshowSmFormat,
                              name)))
    return;
  SendPipeMessage(message, WantReply::Yes);
}

}  // namespace

int ApplySheet(HWND page, SheetContext* context) {
  if (!context) return 0;
  DEVMODEW before = {};
  if (context->PublicDm)
    std::memcpy(&before, context->PublicDm,
                std::min<size_t>(context->PublicDm->dmSize, sizeof(DEVMODEW)));

  if (context->FeaturesPushed == 0)
    PushFeatureOptions(context->FeatureList, context->CoreHelper, page);
  if (context->PublicDm) RestorePaper(context->PublicDm, before);

  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  if (FormatLibrary) {
    UniqueModule::CloseHeld(FormatLibrary);
    UnsharpMaskImgFn = nullptr;
  }

  DWORD showMonitor = 0;
  const bool read =
      SUCCEEDED(GetPrivateSetting(context, "IsSmEnable", &showMonitor, sizeof(showMonitor)));
  TellStatusMonitor(context, read && showMonitor != 0);
  if (read && context->ComPropSheetFn)
    context->ComPropSheetFn(context->ComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
  return 1;
}
