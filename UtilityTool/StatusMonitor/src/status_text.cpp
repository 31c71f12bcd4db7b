// The status text of a status window: its heading and line from the window's codes, the
// edit's colours, and the blinking while an error is reported.
#include "status_monitor_dlg.h"

#include <algorithm>
#include <cstdio>

#include "status_monitor_services.h"

namespace {

constexpr DWORD kStatusTextChars = 260;

constexpr COLORREF kModuleColor = 0xEABC26;
constexpr COLORREF kWarningColor = 0x63E3E1;
constexpr COLORREF kErrorBlinkColor = 0x009AFF;
constexpr DWORD kBlinkPhaseMs = 1000;
constexpr DWORD kBlinkStopWaitMs = 2000;

bool NothingToReport(StatusCode error, StatusCode warning) {
  return error == kNoError && warning == kNoWarning;
}

}  // namespace

bool CStatusMonitorDlg::GetStatusText(StatusCode code, CString* text) {
  WCHAR directory[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return false;
  CString path;
  path.Format(TEXT("%s\\%s"), directory, kStatusTextFile);
  CString key;
  key.Format(TEXT("%x"), code);
  key.MakeUpper();
  WCHAR value[kStatusTextChars] = {};
  GetPrivateProfileStringW(kStatusTextSection, key, TEXT(""), value, kStatusTextChars, path);
  // Judged by the text, not the count: a value that begins with a NUL counts characters but
  // is no text.
  if (value[0] == 0) return false;
  *text = value;
  return true;
}

DWORD WINAPI StatusTextThread(LPVOID window) {
  static_cast<CStatusMonitorDlg*>(window)->ShowStatusTexts();
  return 0;
}

void CStatusMonitorDlg::ShowStatusTexts() {
  // Kept from one update to the next: some codes leave the text as it was.
  CString text;
  while (closing_ == 0) {
    ScopedLock hold(textLock_);
    const DWORD waited = WaitForSingleObject(textEvent_.Get(), INFINITE);
    ResetEvent(textEvent_.Get());
    if (waited != WAIT_OBJECT_0 || closing_ != 0) break;
    // Read once, after the reset: a writer sets the event after its codes, so the last codes
    // written are the ones shown.
    const StatusTexts codes{.error = errorCode_,
                            .main = mainCode_,
                            .warning = warningCode_,
                            .kind = currentKind_};
    const StatusCode error = codes.error;
    const StatusCode warning = codes.warning;
    if (NothingToReport(error, warning)) {
      text.Empty();
      statusEdit_.SetWindowText(text);
      if (blinking_ != 0) {
        blinking_ = 0;
        WaitForSingleObject(blinkEndedEvent_.Get(), kBlinkStopWaitMs);
      } else {
        statusEdit_.SetBkColor(savedBkColor_);
        statusEdit_.SetBkMode(TRANSPARENT);
      }
    } else if (error == kNoError) {
      if (warning != kAlwaysShownWarning)
        statusEdit_.SetBkColor(codes.kind == RecordKindModuleStatus ? kModuleColor
                                                                    : kWarningColor);
    } else if (blinking_ == 0 && closing_ == 0) {
      // Set before the thread starts, so that OnClose knows to wait for its end. A closing
      // window starts none: its close may already have stopped the blinking and be waiting for
      // the end of the last blink.
      ResetEvent(blinkEndedEvent_.Get());
      blinking_ = 1;
      if (!StartWorker(&BlinkThread)) blinking_ = 0;
    }
    if (closing_ != 0) break;
    UpdateStatusText(codes, text);
    statusEdit_.SetWindowText(text);
  }
  SetEvent(textEndedEvent_.Get());
}

void CStatusMonitorDlg::UpdateStatusText(const StatusTexts& codes, CString& text) {
  const StatusCode error = codes.error;
  const StatusCode warning = codes.warning;
  CString line;
  if (error != kNoError) {
    if (!GetStatusText(error, &line)) line.Format(TEXT("Erro code : 0x%04x"), error);
    text = TEXT("Error Status:\r\n\t") + line;
  } else if (warning != kNoWarning && warning != kAlwaysShownWarning) {
    if (codes.kind == RecordKindModuleStatus) {
      WCHAR module[kModuleTextChars + 1] = {};
      std::copy_n(moduleText_, kModuleTextChars, module);
      // The C library's "%#.4x", which writes 0 without its prefix.
      char code[16] = {};
      std::snprintf(code, sizeof(code), "%#.4x", static_cast<unsigned>(moduleCode_));
      line.Format(TEXT("Kivo-Link Status Code : %s -- %s"), CString(code).GetString(), module);
      text = TEXT("Kivo-Link Status:\r\n\t") + line;
    } else {
      if (!GetStatusText(warning, &line)) line.Format(TEXT("Warn code : 0x%04x"), warning);
      text = TEXT("Warning Status:\r\n\t") + line;
    }
  } else if (codes.main != kEncoderFailureMain) {
    text = TEXT("Main Status:\r\n");
    if (GetStatusText(codes.main, &line)) text += TEXT("\t") + line;
  }
}

DWORD WINAPI BlinkThread(LPVOID window) {
  static_cast<CStatusMonitorDlg*>(window)->Blink();
  return 0;
}

void CStatusMonitorDlg::Blink() {
  ResetEvent(blinkEndedEvent_.Get());
  {
    CClientDC dc(&statusEdit_);
    savedBkColor_ = dc.GetBkColor();
  }
  statusEdit_.SetBkMode(OPAQUE);
  bool orange = true;
  while (blinking_ != 0) {
    statusEdit_.SetBkColor(orange ? kErrorBlinkColor : savedBkColor_);
    orange = !orange;
    // In short steps, so that a stop is seen within one.
    for (DWORD slept = 0; slept < kBlinkPhaseMs && blinking_ != 0; slept += 50) Sleep(50);
  }
  statusEdit_.SetBkColor(savedBkColor_);
  statusEdit_.SetBkMode(TRANSPARENT);
  SetEvent(blinkEndedEvent_.Get());
}
