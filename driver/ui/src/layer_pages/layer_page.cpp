// The layer pages: their procedures, texts, initialisation and apply, and the working copies
// of the settings they edit.
#include "layer_page.h"

#include <prsht.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "card_dialogs.h"
#include "dialog_controls.h"
#include "protected_area.h"
#include "ribbon_rules.h"
#include <strsafe.h>

using namespace layer_page;

namespace {

// What the four page kinds differ in.
struct KindTexts {
  // Shown after the device name and an underscore as the page's window text.
  const WCHAR* title;
  const WCHAR* value;
  const WCHAR* coverage;
  const WCHAR* path;
};
// Indexed by the numeric value of LayerPageKind, so the rows must keep the order H, I, S, F.
constexpr KindTexts kLayerKindTexts[kLayerPageKinds] = {
    {TEXT("H layer setting"), TEXT("H Value"), TEXT("Coverage areas of H layer:"),
     TEXT("Path of custom bitmap file for define H layer:")},
    {TEXT("I layer setting"), TEXT("I Value"), TEXT("Coverage areas of I layer:"),
     TEXT("Path of custom bitmap file for define I layer:")},
    {TEXT("S layer setting"), TEXT("S Value"), TEXT("Coverage areas of S layer:"),
     TEXT("Path of custom bitmap file for define S layer:")},
    {TEXT("F layer setting"), TEXT("F Value"), TEXT("Coverage areas of F layer:"),
     TEXT("Path of custom bitmap file for define F layer:")},
};

const KindTexts& TextsOf(LayerPageKind kind) {
  return kLayerKindTexts[static_cast<int>(kind)];
}

// One map per page kind from the thread id to that thread's working copy. Each entry is used
// by its own thread only; the lock guards the maps themselves, which sheets on other threads
// change too.
using WorkingCopyMap = std::map<DWORD, std::unique_ptr<PrivateDevmode>>;
// The lock is created on first use, so it is ready however early a page asks for it.
std::mutex& MapLock() {
  static std::mutex lock;
  return lock;
}
// Call it only with MapLock held; the reference it returns is covered by that lock too.
WorkingCopyMap& MapOf(LayerPageKind kind) {
  static WorkingCopyMap maps[kLayerPageKinds];
  return maps[static_cast<int>(kind)];
}

// Compares field by field, so padding plays no part. The paths are compared over their whole
// buffers, so differing characters behind the terminator also count as a change.
bool SameLayer(const LayerSettings& a, const LayerSettings& b) {
  return a.Value == b.Value && a.CoverageMode == b.CoverageMode &&
         a.CoverageColor == b.CoverageColor && a.HalftoneMethod == b.HalftoneMethod &&
         std::memcmp(a.ImagePath, b.ImagePath, sizeof(a.ImagePath)) == 0 &&
         std::memcmp(a.CexPath, b.CexPath, sizeof(a.CexPath)) == 0;
}

void FillList(HWND page, int id, std::initializer_list<const WCHAR*> entries, int selected) {
  HWND list = GetDlgItem(page, id);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const WCHAR* entry : entries)
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  // A value outside the list leaves it without a selection.
  const bool inList = selected >= 0 && selected < static_cast<int>(entries.size());
  // -1 clears the selection, so a stored value that the list does not know is not shown as some
  // other entry.
  SendMessageW(list, CB_SETCURSEL, inList ? static_cast<WPARAM>(selected) : static_cast<WPARAM>(-1),
               0);
}

void ShowValue(HWND page, BYTE value) {
  WCHAR text[8];
  StringCchPrintfW(text, 8, TEXT("%d"), value);
  SetDlgItemTextW(page, kValueEdit, text);
}

// The path of the mode into a bounded copy that always ends.
void CopyPath(WCHAR (&out)[kSettingsPathChars], const WCHAR* path) {
  // Copies the full buffer size whatever the text's length, so the source must be a whole settings
  // path field and not a shorter string.
  std::memcpy(out, path, sizeof(out));
  out[kSettingsPathChars - 1] = 0;
}

// The apply of a page whose working copy differs from the settings.
LRESULT CommitLayer(HWND page, LayerPageKind kind, PageParam* param, const LayerSettings& edited,
                    LayerSettings* stored) {
  // Only the bitmap mode has its file checked; every other mode is stored as it is.
  if (edited.CoverageMode == kCoverageBitmap) {
    WCHAR path[kSettingsPathChars];
    CopyPath(path, edited.ImagePath);
    if (!IsLayerBitmapFile(path)) {
      // Kept open: the bitmap cannot be printed, and what the user set must not be lost.
      const DWORD attributes = path[0] ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
      // The attributes serve only to choose the message: an existing file has the wrong format,
      // while a missing one or an empty path is reported as an invalid path.
      LayerPageMessage(page, attributes != INVALID_FILE_ATTRIBUTES ? kLayerBitmapFormatText
                                                                   : kImagePathInvalidText);
      // Neither the settings nor the working copy has been touched yet, so the user can correct
      // the path and apply again.
      return PSNRET_INVALID_NOCHANGEPAGE;
    }
  }
  *stored = edited;
  // 1 reports that the layer was changed; ApplyLayerPage writes 0 when there was nothing to store.
  param->Flags = 1;
  // Has to come after the assignment: edited refers into the working copy that is freed here.
  DropLayerWorkingCopy(kind);
  return PSNRET_NOERROR;
}

// Compares the layer in this thread's working copy with the same layer in the sheet's settings and
// stores it only if they differ. Nothing is written to the settings before this point, so leaving
// the page without applying loses the edits.
LRESULT ApplyLayerPage(HWND page, LayerPageKind kind) {
  PageParam* param = LayerPageParam(page);
  if (!param || !param->Context || !param->Context->PrivateDm) return PSNRET_NOERROR;
  // Not fresh, because that would overwrite the user's edits with the settings. If no copy exists,
  // the new one equals the settings and the page counts as unchanged.
  PrivateDevmode* copy = LayerWorkingCopy(kind, param->Context, false);
  const LayerSettings* edited = copy ? EditedLayer(kind, param->Context, copy) : nullptr;
  // Found by the same lookup as the edited layer, so both pointers name the same side and the same
  // layer of their records.
  LayerSettings* stored = EditedLayer(kind, param->Context, param->Context->PrivateDm);
  // A ribbon that gives this page no layer ends here as well, as an unchanged page.
  if (!edited || !stored || SameLayer(*edited, *stored)) {
    DropLayerWorkingCopy(kind);
    param->Flags = 0;
    return PSNRET_NOERROR;
  }
  return CommitLayer(page, kind, param, *edited, stored);
}

// Shared by the four page procedures, which differ only in the kind they pass. The kind has to
// come as an argument, because the window's user slot already holds the PageParam.
INT_PTR LayerPageProc(LayerPageKind kind, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      // Must precede LayerPageInit, which gets its PageParam back out of this slot.
      SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
      LayerPageInit(page, kind);
      return TRUE;
    }
    case WM_COMMAND:
      LayerPageCommand(page, kind, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const LRESULT result = LayerPageNotify(page, kind, reinterpret_cast<const NMHDR*>(lParam));
      if (result == PSNRET_NOERROR) return 0;
      // The sheet does not see a dialog procedure's own return value, so a refusal is left in
      // DWLP_MSGRESULT and announced with TRUE.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item || item->CtlID != static_cast<UINT>(kPreview)) return 0;
      LayerPageDrawPreview(page, kind, item);
      return TRUE;
    }
    case WM_DESTROY:
      // Covers cancelling, where no apply has removed the copy. It arrives on the page's own
      // thread, as the thread id key needs; after an apply there is nothing left to erase.
      DropLayerWorkingCopy(kind);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

// Null until WM_INITDIALOG has stored the pointer, so callers test the result.
PageParam* LayerPageParam(HWND page) {
  return reinterpret_cast<PageParam*>(GetWindowLongPtrW(page, DWLP_USER));
}

// Returns this thread's copy of the whole settings record for one page kind, making it on first
// request. The pointer stays usable after the lock is released, because the record lies on the
// heap and other threads' entries do not move it. It ends with DropLayerWorkingCopy.
PrivateDevmode* LayerWorkingCopy(LayerPageKind kind, const SheetContext* context, bool fresh) {
  if (!context || !context->PrivateDm) return nullptr;
  std::lock_guard<std::mutex> hold(MapLock());
  // Indexing adds an empty entry when the thread has none, which the next test then fills.
  std::unique_ptr<PrivateDevmode>& entry = MapOf(kind)[GetCurrentThreadId()];
  if (!entry) {
    entry = std::make_unique<PrivateDevmode>(*context->PrivateDm);
  } else if (fresh) {
    *entry = *context->PrivateDm;
  }
  return entry.get();
}

// Every pointer got from LayerWorkingCopy or EditedLayer for this kind on this thread is dead
// afterwards. Dropping twice does no harm.
void DropLayerWorkingCopy(LayerPageKind kind) {
  std::lock_guard<std::mutex> hold(MapLock());
  MapOf(kind).erase(GetCurrentThreadId());
}

// The layer is returned inside dm, but the ribbon is taken from the context's record, even when dm
// is a working copy.
LayerSettings* EditedLayer(LayerPageKind kind, const SheetContext* context, PrivateDevmode* dm) {
  if (!context || !context->PrivateDm || !dm) return nullptr;
  SideSettings* side = ProtectedAreaSide(dm, context);
  // The layer follows the sheet's ribbon, computed again by every handler.
  return side ? LayerOfPage(kind, *side, context->PrivateDm->Ribbon) : nullptr;
}

LayerSettings* LayerOfPage(LayerPageKind kind, SideSettings& side, int ribbon) {
  // The kind is compared directly with the ribbon's layer numbers below, so both numberings have
  // to agree.
  static_assert(static_cast<int>(LayerPageKind::H) == kLayerH &&
                static_cast<int>(LayerPageKind::I) == kLayerI &&
                static_cast<int>(LayerPageKind::S) == kLayerS &&
                static_cast<int>(LayerPageKind::F) == kLayerF);
  const int own = static_cast<int>(kind);
  if (own == kLayerH) return RibbonLayer(side, kLayerH);
  const ribbon::SpecialLayers& special = ribbon::RowOf(ribbon).special;
  // With two special panels each page edits its own layer, when the ribbon carries it.
  if (special.second != ribbon::kNoLayer)
    return own == special.first || own == special.second ? RibbonLayer(side, own) : nullptr;
  // One special panel at most: the page's own kind no longer matters.
  return RibbonLayer(side, special.first);
}

void LayerPageMessage(HWND page, const WCHAR* text) {
  const PageParam* param = LayerPageParam(page);
  // A device name may fill all of its CCHDEVICENAME characters without a terminator, so the buffer
  // has one more and the copy is bounded.
  WCHAR caption[CCHDEVICENAME + 1] = {};
  if (param && param->Context && param->Context->PublicDm)
    StringCchCopyNW(caption, CCHDEVICENAME + 1, param->Context->PublicDm->dmDeviceName,
                    CCHDEVICENAME);
  MessageBoxW(page, text, caption, MB_OK);
}

void EnableLayerPathControls(HWND page, LayerPageKind kind, SHORT mode) {
  const bool on = mode != kCoverageNone && mode != kCoverageFull &&
                  !(kind == LayerPageKind::I && mode == kCoverageProtectArea);
  for (int id : {kPathLabel, kPathEdit, kBrowseButton}) EnableControl(page, id, on);
}

void RepaintLayerPreview(HWND page) {
  // This only marks the area; drawing follows when WM_DRAWITEM reaches LayerPageProc.
  InvalidateRect(GetDlgItem(page, kPreview), nullptr, TRUE);
}

void LayerPageSetTexts(HWND page, LayerPageKind kind) {
  const KindTexts& texts = TextsOf(kind);
  const PageParam* param = LayerPageParam(page);
  const WCHAR* device = param && param->Context && param->Context->PublicDm
                            ? param->Context->PublicDm->dmDeviceName
                            : TEXT("");
  WCHAR deviceName[CCHDEVICENAME + 1] = {};
  StringCchCopyNW(deviceName, CCHDEVICENAME + 1, device, CCHDEVICENAME);
  // The longest case fits: 32 characters of device name, the underscore and 15 of title make 48.
  WCHAR title[64];
  StringCchPrintfW(title, 64, TEXT("%s_%s"), deviceName, texts.title);
  SetWindowTextW(page, title);
  SetDlgItemTextW(page, kCoverageLabel, texts.coverage);
  SetDlgItemTextW(page, kColorLabel, TEXT("Bitmap's colors as coverage:"));
  SetDlgItemTextW(page, kValueLabel, texts.value);
  SetDlgItemTextW(page, kHalftoneLabel, TEXT("Halftone Method:"));
  SetDlgItemTextW(page, kPathLabel, texts.path);
  SetDlgItemTextW(page, kBrowseButton, TEXT("Browse(&W)"));
  SetDlgItemTextW(page, kClearButton, TEXT("Clear"));
  SetDlgItemTextW(page, kOutputGroup, TEXT("Output"));
  SetDlgItemTextW(page, kOkButton, TEXT("OK"));
  SetDlgItemTextW(page, kCancelButton, TEXT("Cancel"));
}

// Starts the page from the settings as they are now and fills each control from the working copy.
// The pointers may be null, and the page then still gets its texts and lists, but without values.
void LayerPageInit(HWND page, LayerPageKind kind) {
  const PageParam* param = LayerPageParam(page);
  const SheetContext* context = param ? param->Context : nullptr;
  // Fresh, so a copy left on this thread by an earlier page of the same kind cannot show through.
  PrivateDevmode* copy = LayerWorkingCopy(kind, context, true);
  const LayerSettings* layer = EditedLayer(kind, context, copy);

  LayerPageSetTexts(page, kind);
  // Three digits are enough for the largest byte value, 255. The limit applies to typing and not
  // to text set by the program.
  SendDlgItemMessageW(page, kValueEdit, EM_LIMITTEXT, 3, 0);
  if (layer) ShowValue(page, layer->Value);
  const int mode = layer ? layer->CoverageMode : -1;
  if (kind == LayerPageKind::I) {
    FillList(page, kCoverageList,
             {TEXT("None"), TEXT("Full Page"), TEXT("From bitmap file"),
              TEXT("Use protect area setting")},
             mode);
  } else {
    FillList(page, kCoverageList, {TEXT("None"), TEXT("Full Page"), TEXT("From bitmap file")},
             mode);
  }
  FillList(page, kColorList, {TEXT("White"), TEXT("Black")}, layer ? layer->CoverageColor : -1);
  // HalftoneMethod counts from 1 and the list from 0: a stored 2 selects "Threshold Value", and a
  // stored 0 selects nothing.
  FillList(page, kHalftoneList,
           {TEXT("Error Diffusion"), TEXT("Threshold Value"), TEXT("Ordered-Dithering")},
           layer ? static_cast<int>(layer->HalftoneMethod) - 1 : -1);

  WCHAR path[kSettingsPathChars] = {};
  // Each file mode has its own path field; in any other mode the edit field is emptied.
  if (layer && layer->CoverageMode == kCoverageBitmap) CopyPath(path, layer->ImagePath);
  if (layer && layer->CoverageMode == kCoverageCex) CopyPath(path, layer->CexPath);
  SetDlgItemTextW(page, kPathEdit, path);

  if (layer) {
    EnableLayerPathControls(page, kind, layer->CoverageMode);
  } else {
    // The ribbon names no single layer of this kind: nothing to edit.
    for (int id : {kValueEdit, kCoverageList, kColorList, kHalftoneList, kPathLabel, kPathEdit,
                   kBrowseButton, kClearButton})
      EnableControl(page, id, false);
  }
  RepaintLayerPreview(page);
}

// Only a refused apply gives something other than PSNRET_NOERROR, and LayerPageProc passes just
// that on to the sheet.
LRESULT LayerPageNotify(HWND page, LayerPageKind kind, const NMHDR* header) {
  if (!header) return PSNRET_NOERROR;
  switch (header->code) {
    case PSN_APPLY:
      return ApplyLayerPage(page, kind);
    case PSN_SETACTIVE:
      // The preview is drawn anew each time the page comes to the front.
      RepaintLayerPreview(page);
      return PSNRET_NOERROR;
    default:
      return PSNRET_NOERROR;
  }
}

INT_PTR CALLBACK HLayerPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerPageProc(LayerPageKind::H, page, message, wParam, lParam);
}
INT_PTR CALLBACK ILayerPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerPageProc(LayerPageKind::I, page, message, wParam, lParam);
}
INT_PTR CALLBACK SLayerPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerPageProc(LayerPageKind::S, page, message, wParam, lParam);
}
INT_PTR CALLBACK FLayerPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return LayerPageProc(LayerPageKind::F, page, message, wParam, lParam);
}
