#include "ui_events.h"

#include "private_devmode.h"
#include "system_helpers.h"
#include "ui_module.h"
#include "unique_handle.h"

#include <winspool.h>
#include <strsafe.h>

namespace {

// DC_NUP's success code from Windows Vista on.
constexpr HRESULT kNupAnswered = 0x0004DC01;
// Card extents in 0.1 mm: width in the low word, length in the high word.
constexpr DWORD kMinExtent = MAKELONG(500, 800);
constexpr DWORD kMaxExtent = MAKELONG(600, 950);
constexpr DWORD kFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR |
                          DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME | DM_ICMMETHOD |
                          DM_MEDIATYPE;
static_assert(kFields == 0x0281BD03);
constexpr DWORD kNone = static_cast<DWORD>(-1);
// The whole path of the resource library.
constexpr size_t kResourcePathChars = 256;

// Whether the resource library beside the plug-in can be loaded. A path that does not fit
// counts as missing: a cut one could name another file.
bool ResourceLibraryLoads() {
  WCHAR path[kResourcePathChars] = {};
  DWORD n = GetModuleFileNameW(PluginModule, path, kResourcePathChars);
  if (n == 0 || n >= kResourcePathChars) return false;
  CutPathToFolder(path);
  if (FAILED(StringCchCatW(path, kResourcePathChars, TEXT("TLV820RC.dll")))) return false;
  const UniqueModule library(LoadLibraryW(path));
  return static_cast<bool>(library);
}

DWORD Answer(WORD capability, PVOID output, DWORD dwOld) {
  switch (capability) {
    case DC_FIELDS:
      return kFields;
    case DC_PAPERS:
    case DC_PAPERSIZE:
      return dwOld == kNone ? 0 : dwOld;
    case DC_MINEXTENT:
      return kMinExtent;
    case DC_MAXEXTENT:
      return kMaxExtent;
    case DC_DUPLEX:
    case DC_ENUMRESOLUTIONS:
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
      return dwOld;
    case DC_SIZE:
      return sizeof(DEVMODEW);
    case DC_EXTRA:
      return kPrivateDevmodeSize;
    case DC_VERSION:
      return 0x0401;
    case DC_DRIVER:
      return kPrivateDevmodeVersion;
    case DC_BINS:
    case DC_BINNAMES:
    case DC_FILEDEPENDENCIES:
    case DC_BINADJUST:
    case DC_EMF_COMPLIANT:
    case DC_DATATYPE_PRODUCED:
    case DC_MANUFACTURER:
      return kNone;
    case DC_TRUETYPE:
    case DC_PRINTRATEUNIT:
    case DC_COLORDEVICE:
    case DC_NUP:
      return 1;
    case DC_ORIENTATION:
      return 90;
    case DC_COPIES:
      return 250;
    case DC_MEDIATYPES:
      if (output) *static_cast<DWORD*>(output) = 0;
      return 1;
    default:
      return 0;
  }
}

}  // namespace

HRESULT GetDeviceCapability(WORD capability, PVOID output, DWORD dwOld, DWORD* result) {
  if ((capability == DC_BINNAMES || capability == DC_PAPERNAMES || capability == DC_MEDIAREADY) &&
      output && !ResourceLibraryLoads())
    return S_OK;
  const DWORD answer = Answer(capability, output, dwOld);
  if (result) *result = answer;
  if (capability == DC_NUP) {
    if (output) *static_cast<DWORD*>(output) = 1;
    if (GetWindowsVersionClass() != 0) return kNupAnswered;
  }
  return S_OK;
}
