// The areas of the black detail dialog: shown in the card's orientation, and checked against
// the card and stored back when the dialog is confirmed.
#include "black_detail_areas.h"

#include "black_detail_internal.h"
#include "black_detail_units.h"
#include "card_size.h"
#include "settings_access.h"
#include "ui_module.h"

namespace black_detail {
namespace {

constexpr int kFallbackDpi = 600;
constexpr UINT kWarningCaption = 118;
constexpr UINT kWarningText = 124;

int UsableDpi(SHORT dpi) {
  return dpi > 0 ? dpi : kFallbackDpi;
}

// The loads are skipped without a resource library, so the box then shows empty texts.
// WM_NEXTDLGCTL with TRUE takes a window handle and moves the focus through the dialog manager,
// which keeps the default button in step; a plain SetFocus would not.
void Warn(HWND dialog, int failingEdit) {
  WCHAR caption[51] = {};
  WCHAR text[257] = {};
  if (ResourceLibrary) {
    LoadStringW(ResourceLibrary, kWarningCaption, caption, 51);
    LoadStringW(ResourceLibrary, kWarningText, text, 257);
  }
  MessageBoxW(dialog, text, caption, MB_ICONWARNING);
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, failingEdit)),
               TRUE);
}

bool ReadEdit(HWND dialog, int id, const AreaGeometry& geometry, int dpi, long long* dots) {
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, id, text, 64);
  return ReadLength(text, geometry.Unit, dpi, dots);
}

// One pair against its limit; on success stored into the area.
bool CheckPair(HWND dialog, Rect16& area, Axis axis, int positionEdit, int sizeEdit,
               const AreaGeometry& geometry) {
  const bool horizontal = axis == Axis::Horizontal;
  const long long limit = horizontal ? geometry.Width : geometry.Height;
  const int dpi = horizontal ? geometry.XDpi : geometry.YDpi;
  long long position = 0;
  long long size = 0;
  int failing = 0;
  // The size is checked before the position because the position's upper bound, limit - size, is
  // only meaningful once the size is known to fit. With a limit of 1000 and a size of 200,
  // positions 0 to 800 pass and 801 fails.
  if (!ReadEdit(dialog, positionEdit, geometry, dpi, &position))
    failing = positionEdit;
  else if (!ReadEdit(dialog, sizeEdit, geometry, dpi, &size))
    failing = sizeEdit;
  else if (size < 1 || size > limit)
    failing = sizeEdit;
  else if (position < 0 || position > limit - size)
    failing = positionEdit;
  if (failing) {
    Warn(dialog, failing);
    return false;
  }
  StorePair(area, axis, position, size, geometry);
  return true;
}

// The vertical pair is not looked at when the horizontal one fails, so the user gets one warning
// at a time. A horizontal pair that passed is already stored in the area by then.
bool CheckArea(HWND dialog, Rect16& area, const AreaControls& controls,
               const AreaGeometry& geometry) {
  return CheckPair(dialog, area, Axis::Horizontal, controls.Edits[0], controls.Edits[2],
                   geometry) &&
         CheckPair(dialog, area, Axis::Vertical, controls.Edits[1], controls.Edits[3], geometry);
}

}  // namespace

AreaGeometry GeometryOf(const SheetContext* context, const BlackDetailState& state) {
  AreaGeometry geometry = {};
  geometry.Unit = state.Unit == kUnitMm || state.Unit == kUnitPixel ? state.Unit : kUnitInch;
  geometry.Width = state.CardWidth;
  geometry.Height = state.CardHeight;
  geometry.XDpi = kFallbackDpi;
  geometry.YDpi = kFallbackDpi;
  // Without a public record the geometry stays at 600 dpi and, from the zeroed struct, landscape.
  if (context && context->PublicDm) {
    geometry.XDpi = UsableDpi(context->PublicDm->dmPrintQuality);
    geometry.YDpi = UsableDpi(context->PublicDm->dmYResolution);
    SHORT orientation = kCardLandscape;
    GetPublicDevmodeField(const_cast<SheetContext*>(context), DM_ORIENTATION, &orientation);
    geometry.Portrait = orientation == kCardPortrait;
  }
  return geometry;
}

// Portrait is the stored area turned a quarter. With a shown card width of 600, the area x 100, y
// 50, w 200, h 80 gives left 600 - 50 - 80 = 470, top 100, width 80 and height 200. StorePair must
// stay the exact inverse, or areas would move each time the dialog is confirmed.
AreaFields ShownFields(const Rect16& area, const AreaGeometry& geometry) {
  if (!geometry.Portrait) return {area.X, area.Y, area.Width, area.Height};
  return {geometry.Width - area.Y - area.Height, area.X, area.Height, area.Width};
}

void StorePair(Rect16& area, Axis axis, long long position, long long size,
               const AreaGeometry& geometry) {
  const bool horizontal = axis == Axis::Horizontal;
  if (!geometry.Portrait) {
    (horizontal ? area.X : area.Y) = static_cast<SHORT>(position);
    (horizontal ? area.Width : area.Height) = static_cast<SHORT>(size);
  } else if (horizontal) {
    // Undoes the mirrored left of ShownFields: left 470 and width 80 on a card 600 wide give y 50
    // again. The size is needed here as well as the position, which is why both arrive as a pair.
    area.Y = static_cast<SHORT>(geometry.Width - position - size);
    area.Height = static_cast<SHORT>(size);
  } else {
    area.X = static_cast<SHORT>(position);
    area.Width = static_cast<SHORT>(size);
  }
}

// Stops at the first failing area. The no-black areas are checked whatever their NoBlackAreaOn
// flag says. Areas that passed earlier keep their new values in the state, but Confirm saves
// nothing after a false.
bool CheckBlackDetailAreas(HWND dialog, BlackDetailState& state) {
  const PageParam* param = DialogParam(dialog);
  const AreaGeometry geometry = GeometryOf(param ? param->Context : nullptr, state);
  if (!CheckArea(dialog, state.BlackArea, kBlackAreaControls, geometry)) return false;
  for (int i = 0; i < 3; ++i)
    if (!CheckArea(dialog, state.NoBlackAreas[i], kNoBlackControls[i], geometry)) return false;
  return true;
}

}  // namespace black_detail
