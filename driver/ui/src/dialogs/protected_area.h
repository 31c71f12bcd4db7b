// The protected area of a card side (the area left without print) as the dialogs show it, the
// side blocks the protected area and resolution dialogs edit, and the card pictures they draw.
#pragma once

#include <windows.h>

#include "card_dialogs.h"
#include "private_devmode.h"
#include "sheet_context.h"
#include "ui_resource_ids.h"

// Template ids of the resource library.
inline constexpr int kResolutionDialogTemplate = IDD_RESOLUTION_DIALOG;
inline constexpr int kProtectedAreaDialogTemplate = IDD_PROTECTED_AREA_DIALOG;

// The card pictures (PNG resources, 244 x 152).
inline constexpr int kCardPictureStripe = IDP_CARD_STRIPE;
inline constexpr int kCardPictureBlank = IDP_CARD_BLANK;
inline constexpr int kCardPictureChip = IDP_CARD_CHIP;
inline constexpr int kCardPictureChipTurned = IDP_CARD_CHIP_TURNED;

// NonPrintMaskType values.
inline constexpr SHORT kMaskStripe = 0;
inline constexpr SHORT kMaskChip = 1;
inline constexpr SHORT kMaskChipTurned = 2;
inline constexpr SHORT kMaskUserBitmap = 3;

// The side block of `dm` that the layer pages and the protected area dialog edit: the back
// block when the side swap condition (public dmDuplex not 1 and UseBack 2 or 3, or dmDuplex 1
// and UseBack 1 or 3) holds on the "Graphics" page (ActivePage 2), or when it does not hold on
// any other page; otherwise the front block.
SideSettings* ProtectedAreaSide(PrivateDevmode* dm, const SheetContext* context);

// The resolution dialog's side, by its own rule: copies into *side the block it edits, or a
// zero-filled block for an ActivePage other than 2 and 3. E_FAIL without PrivateDm.
HRESULT GetEditedSideSettings(const SheetContext* context, SideSettings* side);
// Writes *side back into the block GetEditedSideSettings takes. S_FALSE (nothing written) for
// an ActivePage other than 2 and 3, E_FAIL without PrivateDm.
HRESULT SetEditedSideSettings(const SheetContext* context, const SideSettings& side);

// The fitted rectangle of a width x height picture in the item rectangle: the longer side spans
// the item less 4 pixels at each end, the other is scaled and centred.
RECT FitPreviewPicture(const RECT& item, int width, int height);

// Fills image from the PNG resource `id` of the resource library. 1 when it decoded.
int LoadCardPicture(LayerImage* image, int id);
// Fills image from a bitmap file (uncompressed, 1 to 32 bits per pixel). 1 when it loaded; a
// file that cannot be read or is no such bitmap leaves the image empty and gives 0.
int LoadBitmapFileImage(LayerImage* image, const WCHAR* path);

// Paints the protected area of `side` scaled into the fitted rectangle of `item`: the blank
// card when NonPrintMaskOn is 0, else the card with the magnetic stripe, the chip, the chip
// turned, or the user's bitmap (the blank card when it does not load). 1 when painted.
int PaintProtectedArea(HDC dc, const RECT& item, const SideSettings& side);

// The protected area dialog's routines (template IDD_PROTECTED_AREA_DIALOG, parameter a
// PageParam*).
void ProtectedAreaInit(HWND dialog);
void ProtectedAreaShowPath(HWND dialog);
void ProtectedAreaSetTexts(HWND dialog);
void ProtectedAreaShowValues(HWND dialog);
void ProtectedAreaCommand(HWND dialog, int controlId, int notification);
void ProtectedAreaDrawPreview(HWND dialog, const DRAWITEMSTRUCT* item);

// The resolution dialog's routines (template IDD_RESOLUTION_DIALOG, parameter a PageParam*).
void ResolutionDialogInit(HWND dialog);
void ResolutionDialogCommand(HWND dialog, int controlId);
