// The layer pages' commands: the value field, the three lists, the path field and its Browse
// and Clear buttons, each working on the thread's working copy.
#include <windows.h>

#include <cstring>

#include "card_dialogs.h"
#include "layer_page.h"
#include <strsafe.h>

using namespace layer_page;

namespace {

constexpr int kMaxValue = 255;
static_assert(kImagePathChars == kSettingsPathChars, "a chosen path fills a settings path");

void ShowLayerValue(HWND page, int value) {
  WCHAR text[8];
  StringCchPrintfW(text, 8, TEXT("%d"), value);
  SetDlgItemTextW(page, kValueEdit, text);
}

int SelectionOf(HWND page, int id) {
  return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}

// True when the value changed.
bool ValueChanged(HWND page, LayerSettings& layer) {
  WCHAR text[8] = {};
  const int length = GetDlgItemTextW(page, kValueEdit, text, 8);
  int value = 0;
  if (!ParseDigits(text, length, &value)) {
    ShowLayerValue(page, layer.Value);
    return false;
  }
  if (value > kMaxValue) {
    // The text shown is corrected first; its own change notice stores the value.
    ShowLayerValue(page, kMaxValue);
    value = kMaxValue;
  } else if (value == layer.Value) {
    return false;
  } else {
    int smallest = 1;
    for (int i = 1; i < length; ++i) smallest *= 10;
    if (value != 0 && value < smallest) ShowLayerValue(page, value);
  }
  const bool changed = layer.Value != value;
  layer.Value = static_cast<BYTE>(value);
  return changed;
}

// The path typed into the edit goes whole into the mode's path field.
void PathChanged(HWND page, LayerSettings& layer) {
  WCHAR text[kSettingsPathChars] = {};
  GetDlgItemTextW(page, kPathEdit, text, kSettingsPathChars);
  if (layer.CoverageMode == kCoverageBitmap) std::memcpy(layer.ImagePath, text, sizeof(text));
  if (layer.CoverageMode == kCoverageCex) std::memcpy(layer.CexPath, text, sizeof(text));
}

// Browse: a chosen file that fits the mode is shown and stored; true when it was.
bool ChooseFile(HWND page, LayerSettings& layer) {
  const WCHAR* filter = nullptr;
  if (layer.CoverageMode == kCoverageBitmap) filter = TEXT("bitmap files(*.bmp)\0*.bmp\0");
  if (layer.CoverageMode == kCoverageCex) filter = TEXT("CE files(*.cex)\0*.cex\0");
  WCHAR path[kImagePathChars] = {};
  const int chosen = ChooseImageFile(page, path, filter);
  if (chosen == 0) return false;
  if (chosen == kImagePathTooLong) {
    LayerPageMessage(page, kImagePathInvalidText);
    return false;
  }
  const bool bitmap = layer.CoverageMode == kCoverageBitmap && IsLayerBitmapFile(path);
  if (bitmap || layer.CoverageMode == kCoverageCex) {
    SetDlgItemTextW(page, kPathEdit, path);
    std::memcpy(bitmap ? layer.ImagePath : layer.CexPath, path, sizeof(path));
    return true;
  }
  LayerPageMessage(page, GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES
                             ? kLayerBitmapFormatText
                             : kImagePathInvalidText);
  return false;
}

}  // namespace

void LayerPageCommand(HWND page, LayerPageKind kind, int controlId, int notification) {
  const PageParam* param = LayerPageParam(page);
  const SheetContext* context = param ? param->Context : nullptr;
  PrivateDevmode* copy = LayerWorkingCopy(kind, context, false);
  LayerSettings* layer = EditedLayer(kind, context, copy);
  if (!layer) return;
  // Every change is made in the working copy; the sheet learns of it.
  bool changed = true;
  bool repaint = true;
  switch (controlId) {
    case kValueEdit:
      if (notification != EN_CHANGE) return;
      changed = ValueChanged(page, *layer);
      repaint = false;
      break;
    case kCoverageList:
      if (notification != CBN_SELCHANGE) return;
      layer->CoverageMode = static_cast<SHORT>(SelectionOf(page, kCoverageList));
      EnableLayerPathControls(page, kind, layer->CoverageMode);
      break;
    case kColorList:
      if (notification != CBN_SELCHANGE) return;
      layer->CoverageColor = static_cast<SHORT>(SelectionOf(page, kColorList));
      break;
    case kHalftoneList:
      if (notification != CBN_SELCHANGE) return;
      layer->HalftoneMethod = static_cast<DWORD>(SelectionOf(page, kHalftoneList) + 1);
      break;
    case kPathEdit:
      if (notification != EN_CHANGE) return;
      PathChanged(page, *layer);
      break;
    case kBrowseButton:
      changed = ChooseFile(page, *layer);
      repaint = changed;
      break;
    case kClearButton:
      std::memset(layer->ImagePath, 0, sizeof(layer->ImagePath));
      std::memset(layer->CexPath, 0, sizeof(layer->CexPath));
      SetDlgItemTextW(page, kPathEdit, TEXT(""));
      break;
    default:
      return;
  }
  if (repaint) RepaintLayerPreview(page);
  if (changed) PropSheet_Changed(GetParent(page), page);
}
