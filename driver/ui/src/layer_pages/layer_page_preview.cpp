// The layer pages' preview: where the special panel covers the card, on a grey ground.
#include <cstring>

#include "card_dialogs.h"
#include "layer_page.h"
#include "protected_area.h"

namespace {

// Paints the owner-drawn preview of a layer page: a grey ground over the whole item, then on it a
// picture chosen by the CoverageMode of the layer being edited. The layer comes from the thread's
// working copy, the one LayerPageCommand changes, so a repaint shows edits that are not applied
// yet. FitPreviewPicture gives the card or image its rectangle inside the item.
const COLORREF kPreviewGround = RGB(130, 130, 130);

void FillGround(HDC dc, const RECT& item) {
  HBRUSH brush = CreateSolidBrush(kPreviewGround);
  HGDIOBJ old = SelectObject(dc, brush);
  Rectangle(dc, item.left, item.top, item.right, item.bottom);
  // The old brush goes back in before the delete, since a brush must not be deleted while a DC
  // holds it.
  SelectObject(dc, old);
  DeleteObject(brush);
}

// Paints the whole card white or black, in the rectangle the blank card would take.
void PaintCard(HDC dc, const RECT& item, DWORD rop) {
  LayerImage card;
  // The picture serves only for its size here: PatBlt fills the fitted rectangle with one colour,
  // and nothing is painted when the picture does not load.
  if (LoadCardPicture(&card, kCardPictureBlank)) {
    const RECT fitted = FitPreviewPicture(item, card.Width, card.Height);
    PatBlt(dc, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
           rop);
  }
  FreeLayerImage(&card);
}

int PaintScaled(HDC dc, const RECT& item, const LayerImage& image) {
  const RECT fitted = FitPreviewPicture(item, image.Width, image.Height);
  return PaintImageScaled(dc, fitted.left, fitted.top, fitted.right - fitted.left,
                          fitted.bottom - fitted.top, &image);
}

// Mode 2: the user's bitmap; without one that loads, black on the H page and the blank card on
// the others.
void PaintBitmapCoverage(HDC dc, const RECT& item, LayerPageKind kind, const LayerSettings& layer) {
  WCHAR path[kSettingsPathChars];
  std::memcpy(path, layer.ImagePath, sizeof(path));
  // The record's field may be full, with no terminator of its own, so the last character is given
  // up for one.
  path[kSettingsPathChars - 1] = 0;
  LayerImage image;
  if (path[0] && LoadBitmapFileImage(&image, path)) {
    PaintScaled(dc, item, image);
  } else if (kind == LayerPageKind::H) {
    PaintCard(dc, item, BLACKNESS);
  } else if (LoadCardPicture(&image, kCardPictureBlank)) {
    PaintScaled(dc, item, image);
  }
  FreeLayerImage(&image);
}

}  // namespace

void LayerPageDrawPreview(HWND page, LayerPageKind kind, const DRAWITEMSTRUCT* item) {
  if (!item || item->CtlID != static_cast<UINT>(layer_page::kPreview)) return;
  HDC dc = item->hDC;
  const RECT area = item->rcItem;
  // Painted first, so the CEX mode and a missing layer leave the plain ground.
  FillGround(dc, area);
  const PageParam* param = LayerPageParam(page);
  const SheetContext* context = param ? param->Context : nullptr;
  PrivateDevmode* copy = LayerWorkingCopy(kind, context, false);
  const LayerSettings* layer = EditedLayer(kind, context, copy);
  if (!layer) return;
  switch (layer->CoverageMode) {
    case kCoverageFull:
      PaintCard(dc, area, BLACKNESS);
      break;
    case kCoverageBitmap:
      PaintBitmapCoverage(dc, area, kind, *layer);
      break;
    case kCoverageCex:
      break;
    case kCoverageProtectArea:
      if (kind == LayerPageKind::I) {
        if (const SideSettings* side = ProtectedAreaSide(copy, context))
          PaintProtectedArea(dc, area, *side);
        break;
      }
      PaintCard(dc, area, WHITENESS);
      break;
    default:
      PaintCard(dc, area, WHITENESS);
      break;
  }
}
