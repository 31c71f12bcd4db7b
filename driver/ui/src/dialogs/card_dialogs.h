// The "Card && Ribbon" page's modal dialogs (the unit dialog, the version dialog, the card size
// editor) and the small input and image helpers the plug-in's dialogs share.
#pragma once

#include <windows.h>

#include "card_forms.h"
#include "sheets.h"
#include "ui_resource_ids.h"

// Template ids of the resource library.
inline constexpr int kUnitDialogTemplate = IDD_UNIT_DIALOG;
inline constexpr int kVersionDialogTemplate = IDD_VERSION_DIALOG;
inline constexpr int kCardSizeEditorTemplate = IDD_CARD_SIZE_EDITOR;

// ---- Input helpers ----

// 1 when the first count characters of text are all digits, *out their decimal value; 0 at
// the first other character (*out then holds the digits before it, each in its place). A
// number too large for *out counts as INT_MAX.
int ParseDigits(const WCHAR* text, int count, int* out);

// The decimal number of text in thousandths ("1.5" gives 1500); saturates at INT_MAX.
int ParseThousandths(const WCHAR* text);

// Reads the edit `id` of `dialog` as a length in the context's unit (pixels at dpi): 1 and
// *out in micrometres when it holds a length up to maximum; otherwise 0 with *out the current
// value (empty or unreadable text, the edit then shows current) or the maximum (the edit then
// shows maximum).
int CheckLengthField(HWND dialog, int id, int dpi, LONG current, LONG* out, LONG maximum,
                     LONG minimum, SheetContext* context);

// Capacity of ChooseImageFile's path buffer.
inline constexpr int kImagePathChars = 260;
// ChooseImageFile's result for a chosen path of kImagePathChars characters or more; its
// callers refuse it with kImagePathInvalidText.
inline constexpr int kImagePathTooLong = -1;
inline constexpr const WCHAR* kImagePathInvalidText = TEXT("File path is invalid. Select again please.");
// The open-file dialog with `filter`: 1 and the whole chosen path (up to 259 characters) in
// path[kImagePathChars], 0 when the user cancelled, kImagePathTooLong (path empty) when the
// chosen path does not fit.
int ChooseImageFile(HWND owner, WCHAR* path, const WCHAR* filter);

// 1 when the file is a 1-bit bottom-up BMP of 2112 x 1324 pixels, else 0.
int IsLayerBitmapFile(const WCHAR* path);

// ---- Image helpers ----

// An image held in a DIB section (bottom-up rows) with a memory DC of its own.
struct LayerImage {
  HBITMAP Bitmap = nullptr;
  HDC Dc = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  int Width = 0;
  int Height = 0;
  int BitCount = 0;
  void* Bits = nullptr;
};

// Frees the image's DC and bitmap and empties it.
void FreeLayerImage(LayerImage* image);

// Draws image scaled into (x, y, width, height) of dc, clipped to dc's clip box; a negative
// width or height means the image's own. 1 when drawn, 0 for a zero width or height or when
// the DC state cannot be saved.
int PaintImageScaled(HDC dc, int x, int y, int width, int height, const LayerImage* image);

// Fills image from the PNG resource `resource` of `module` (the resource library). 1 (the
// image is filled when the PNG decoded); 0 when no memory stream could be made.
int LoadPngResource(LayerImage* image, HMODULE module, HRSRC resource);

// ---- Dialogs ----

// Template IDD_UNIT_DIALOG, parameter a PageParam*: chooses PrivateDevmode Unit; TRUE on OK (Flags
// then 1), FALSE on Cancel.
INT_PTR CALLBACK UnitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Template IDD_VERSION_DIALOG, parameter the SheetContext*: printer, driver and driver version.
// Returns 0.
INT_PTR CALLBACK VersionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// PageParam Flags bits of the card size editor.
inline constexpr BYTE kCardEditCreate = 1;
inline constexpr BYTE kCardEditChange = 2;
inline constexpr BYTE kCardEditStored = 4;

// Template IDD_CARD_SIZE_EDITOR, parameter a PageParam* (Flags kCardEditCreate or kCardEditChange;
// the editor sets kCardEditStored when it stored a form and updated the public DEVMODE). Ends with
// IDOK after a store, 0 on Cancel. Returns 0 for every message.
INT_PTR CALLBACK CardSizeEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void CardSizeEditorSetTexts(HWND dialog);
void CardSizeEditorInit(HWND dialog);
void CardSizeEditorCommand(HWND dialog, int controlId, int notification);
// Writes one length (micrometres) into the edit controlId in the current unit.
void ShowCardLength(HWND dialog, int controlId, int dpi, LONG length);
// Stores the thread's working form: S_OK, E_FAIL, E_NOTIMPL (the name exists) or E_ABORT
// (size outside the printer driver's extents, or no printer).
HRESULT ApplyCardForm(PageParam* param);
