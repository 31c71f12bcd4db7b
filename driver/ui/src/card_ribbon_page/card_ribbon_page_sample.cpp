// The "Card && Ribbon" page's card sample, drawn from the resource library's pictures with
// their pure-red key left out, and the page's modal dialogs.
#include "card_dialogs.h"
#include "card_ribbon_page.h"
#include "settings_access.h"
#include "ui_module.h"

using namespace card_page;

namespace {

constexpr COLORREF kKeyColour = 0x000000FF;
constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kWhite = 0x00FFFFFF;

// Samples by Rotate 0..4 for duplex printing: {portrait, landscape}.
constexpr int kDuplexSamples[2][5][2] = {
    // UseBack 0 or 1: image A on the front.
    {{1192, 1191}, {1198, 1194}, {1192, 1196}, {1197, 1195}, {1199, 1191}},
    // UseBack 2 or 3: the images change sides.
    {{1208, 1201}, {1208, 1202}, {1206, 1204}, {1205, 1203}, {1207, 1201}},
};

}  // namespace

int CardSampleBitmapId(SHORT duplex, SHORT useBack, SHORT rotate, SHORT orientation) {
  const int side = orientation == DMORIENT_LANDSCAPE ? 1 : 0;
  const bool turned = rotate == 1 || rotate == 3;
  if (duplex == DMDUP_SIMPLEX) {
    static constexpr int kSimplex[2][2][2] = {
        // front image: {upright, turned} x {portrait, landscape}
        {{1124, 1119}, {1126, 1120}},
        // back image
        {{1128, 1121}, {1127, 1122}},
    };
    const int back = useBack == 1 || useBack == 3 ? 1 : 0;
    return kSimplex[back][turned ? 1 : 0][side];
  }
  if (useBack < 0 || useBack > 3 || rotate < 0 || rotate > 4) return 0;
  return kDuplexSamples[useBack >= 2 ? 1 : 0][rotate][side];
}

int DrawTransparentBitmap(HDC dc, HBITMAP bitmap, const RECT* rect) {
  BITMAP info = {};
  if (!bitmap || !rect || !GetObjectW(bitmap, sizeof(info), &info)) return 1;
  const int width = info.bmWidth;
  const int height = info.bmHeight;
  HDC colourDc = CreateCompatibleDC(dc);
  HDC maskDc = CreateCompatibleDC(dc);
  if (!colourDc || !maskDc) {
    if (colourDc) DeleteDC(colourDc);
    if (maskDc) DeleteDC(maskDc);
    return 1;
  }
  // The bitmap's copy, so the caller's bitmap keeps its key pixels.
  HBITMAP copy = CreateCompatibleBitmap(dc, width, height);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HGDIOBJ oldColour = SelectObject(colourDc, bitmap);
  HGDIOBJ oldMask = SelectObject(maskDc, copy);
  BitBlt(maskDc, 0, 0, width, height, colourDc, 0, 0, SRCCOPY);
  SelectObject(colourDc, copy);
  SelectObject(maskDc, mask);
  // White where the key colour is, black elsewhere.
  SetBkColor(colourDc, kKeyColour);
  BitBlt(maskDc, 0, 0, width, height, colourDc, 0, 0, SRCCOPY);
  // The key pixels of the copy blacked out.
  SetBkColor(colourDc, kBlack);
  SetTextColor(colourDc, kWhite);
  BitBlt(colourDc, 0, 0, width, height, maskDc, 0, 0, SRCAND);

  const COLORREF oldBk = SetBkColor(dc, kWhite);
  const COLORREF oldText = SetTextColor(dc, kBlack);
  const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  const int w = rect->right - rect->left;
  const int h = rect->bottom - rect->top;
  StretchBlt(dc, rect->left, rect->top, w, h, maskDc, 0, 0, width, height, SRCAND);
  StretchBlt(dc, rect->left, rect->top, w, h, colourDc, 0, 0, width, height, SRCPAINT);
  SetStretchBltMode(dc, oldMode);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);

  SelectObject(colourDc, oldColour);
  SelectObject(maskDc, oldMask);
  DeleteDC(colourDc);
  DeleteDC(maskDc);
  if (copy) DeleteObject(copy);
  if (mask) DeleteObject(mask);
  return 1;
}

void DrawCardSample(HWND page, const DRAWITEMSTRUCT* item) {
  SheetContext* context = CardPageContext(page);
  if (!item || !context || item->CtlID != kSample) return;
  SHORT useBack = 0;
  SHORT rotate = 0;
  ReadShortSetting(context, "UseBack", &useBack);
  ReadShortSetting(context, "Rotate", &rotate);
  const int id = CardSampleBitmapId(ReadPublicShort(context, DM_DUPLEX, DMDUP_SIMPLEX), useBack,
                                    rotate, ReadPublicShort(context, DM_ORIENTATION, 1));
  // The sample is drawn over the face colour, so the key shows the face and no former sample.
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (!id) return;
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(ResourceLibrary, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!bitmap) return;
  BITMAP info = {};
  GetObjectW(bitmap, sizeof(info), &info);
  const RECT& r = item->rcItem;
  RECT target;
  target.left = r.left + (r.right - r.left - info.bmWidth) / 2;
  target.top = r.top + (r.bottom - r.top - info.bmHeight) / 2;
  target.right = target.left + info.bmWidth;
  target.bottom = target.top + info.bmHeight;
  DrawTransparentBitmap(item->hDC, bitmap, &target);
  DeleteObject(bitmap);
}

INT_PTR OpenCardPageDialog(HWND page, int templateId, DLGPROC procedure, LPARAM parameter) {
  if (!procedure || !ResourceLibrary) return 0;
  return DialogBoxParamW(ResourceLibrary, MAKEINTRESOURCEW(templateId), page, procedure,
                         parameter);
}
