// Number parsing and the length check of the dialogs' edit controls, the image file choice and
// the layer bitmap test.
#include <climits>
#include <cmath>

#include <windows.h>
#include <commdlg.h>

#include "card_dialogs.h"
#include "decimal_text.h"
#include "settings_access.h"
#include "unique_handle.h"
#include <strsafe.h>

namespace {

// Turns the text of edit controls into numbers and lengths, asks for an image file and tests
// whether a bitmap file has a layer's format. CheckLengthField reads a field, parses it in the
// unit of the context's PrivateDm and converts it to micrometres; when it refuses a text it puts
// back one made by FormatLength. UnitDecimals and FormatLength must therefore agree on each unit's
// decimals. The two digit parsers need no dialog and limit large values to INT_MAX.
constexpr int kLengthTextChars = 64;
constexpr int kMaxDigitsBeforePoint = 10;
constexpr double kMicronsPerInch = 25400.0;

// Adds `part` to a non-negative total, saturating at INT_MAX.
long long AddSaturated(long long total, long long part) {
  total += part;
  return total > INT_MAX ? INT_MAX : total;
}

// The unit's decimals, or -1 for a unit that takes no digits.
int UnitDecimals(SHORT unit) {
  switch (unit) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 0;
    default: return -1;
  }
}

// `length` is in micrometres: 210000 gives "8.268" for unit 0, "210.0" for unit 1 and, at 600 dpi,
// "4961" for unit 2 (4960.6 rounded by the added 0.5). An unknown unit gives an empty text. `text`
// must hold kLengthTextChars characters.
void FormatLength(WCHAR* text, SHORT unit, int dpi, LONG length) {
  switch (unit) {
    case 0:
      StringCchPrintfW(text, kLengthTextChars, TEXT("%.03f"), length / kMicronsPerInch);
      break;
    case 1:
      StringCchPrintfW(text, kLengthTextChars, TEXT("%.01f"), length / 1000.0);
      break;
    case 2:
      StringCchPrintfW(text, kLengthTextChars, TEXT("%d"),
                       static_cast<int>(length * static_cast<double>(dpi) / kMicronsPerInch + 0.5));
      break;
    default:
      text[0] = 0;
      break;
  }
}

}  // namespace

// Reads exactly `count` characters and needs no terminator. An empty run counts as the valid
// number 0. At a character that is no digit it returns 0, with the sum so far in *out.
int ParseDigits(const WCHAR* text, int count, int* out) {
  *out = 0;
  if (count <= 0) return 1;
  long long value = 0;
  for (int i = 0; i < count; ++i) {
    const WCHAR c = text[i];
    if (c < '0' || c > '9') {
      *out = static_cast<int>(value);
      return 0;
    }
    // The digit's place value; a place past INT_MAX saturates the whole number.
    long long place = c - '0';
    // Stops early on a zero digit, so leading zeros never saturate, however long the run is.
    // `place` is at most INT_MAX before each multiplication, so the product fits 64 bits.
    for (int p = count - 1 - i; p > 0 && place != 0; --p) {
      place *= 10;
      if (place > INT_MAX) {
        place = INT_MAX;
        break;
      }
    }
    value = AddSaturated(value, place);
  }
  *out = static_cast<int>(value);
  return 1;
}

// Gives a decimal text in thousandths: "12.5" becomes 12 * 1000 + 5 * 100 = 12500. Null or empty
// text gives 0.
int ParseThousandths(const WCHAR* text) {
  if (!text || !text[0]) return 0;
  long long whole = text[0] - '0';
  int i = 1;
  for (; text[i] && text[i] != '.'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > INT_MAX) whole = INT_MAX;
  }
  long long fraction = 0;
  if (text[i] == '.') {
    ++i;
    int weight = 100;
    // Digits past the third are dropped without rounding, so "1.2345" gives 1234; missing ones
    // count as 0.
    for (int d = 0; d < 3; ++d, weight /= 10) {
      if (!text[i]) break;
      fraction += (text[i] - '0') * weight;
      ++i;
    }
  }
  const long long result = whole * 1000 + fraction;
  if (result > INT_MAX) return INT_MAX;
  if (result < INT_MIN) return INT_MIN;
  return static_cast<int>(result);
}

// Returns 1 when the typed length is taken, 0 when *out received `current` or `maximum` in its
// place. An empty field yields `current` and stays empty.
int CheckLengthField(HWND dialog, int id, int dpi, LONG current, LONG* out, LONG maximum,
                     LONG /*minimum*/, SheetContext* context) {
  WCHAR text[kLengthTextChars] = {};
  const int length = GetDlgItemTextW(dialog, id, text, kLengthTextChars);
  if (length <= 0) {
    *out = current;
    return 0;
  }
  // Without a context or its PrivateDm the unit stays -1, for which no digits are allowed.
  SHORT unit = -1;
  if (context && context->PrivateDm) unit = context->PrivateDm->Unit;
  WCHAR currentText[kLengthTextChars];
  WCHAR maximumText[kLengthTextChars];
  FormatLength(currentText, unit, dpi, current);
  FormatLength(maximumText, unit, dpi, maximum);

  const int decimals = UnitDecimals(unit);
  const int maxAfter = decimals < 0 ? 0 : decimals;
  const int maxBefore = decimals < 0 ? 0 : kMaxDigitsBeforePoint;
  double value = 0;
  // A pixel length needs a resolution to become micrometres.
  const bool parsed = ParseDecimalText(text, length, &value, maxAfter, maxBefore) &&
                      !(unit == 2 && dpi <= 0);
  if (!parsed) {
    SetDlgItemTextW(dialog, id, currentText);
    *out = current;
    return 0;
  }
  double microns;
  switch (unit) {
    case 0: microns = value * kMicronsPerInch; break;
    case 1: microns = value * 1000.0; break;
    // The parse condition above has already refused dpi <= 0, so this division is by a positive
    // number.
    case 2: microns = value * kMicronsPerInch / dpi; break;
    default: return 1;
  }
  // Compared before it becomes a 32-bit length, so a long number never wraps.
  if (std::trunc(microns) > static_cast<double>(maximum)) {
    SetDlgItemTextW(dialog, id, maximumText);
    *out = maximum;
    return 0;
  }
  *out = static_cast<LONG>(microns);
  return 1;
}

// Returns 1 with the chosen path, 0 when the dialog is cancelled or fails, which leaves `path` as
// it was, or kImagePathTooLong with `path` emptied. `path` must hold kImagePathChars characters.
int ChooseImageFile(HWND owner, WCHAR* path, const WCHAR* filter) {
  constexpr int kFileChars = 520;
  WCHAR file[kFileChars] = {};
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kFileChars;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOLONGNAMES;
  if (!GetOpenFileNameW(&ofn)) return 0;
  // A cut path would name another file: a path that does not fit is refused whole.
  if (FAILED(StringCchCopyW(path, kImagePathChars, file))) {
    path[0] = 0;
    return kImagePathTooLong;
  }
  return 1;
}

// Accepts one format: 1 bit per pixel, 2112 by 1324. The height is compared with its sign, so a
// top-down bitmap, stored as -1324, is refused.
int IsLayerBitmapFile(const WCHAR* path) {
  if (!path || !path[0]) return 0;
  const UniqueFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr));
  if (!file) return 0;
  BITMAPFILEHEADER fileHeader = {};
  BITMAPINFOHEADER infoHeader = {};
  DWORD read = 0;
  // The info header directly follows the file header, so two reads in sequence reach it. Each
  // count is checked because ReadFile also succeeds at the end of a short file.
  const bool ok = ReadFile(file.Get(), &fileHeader, sizeof(fileHeader), &read, nullptr) &&
                  read == sizeof(fileHeader) &&
                  ReadFile(file.Get(), &infoHeader, sizeof(infoHeader), &read, nullptr) &&
                  read == sizeof(infoHeader);
  if (!ok) return 0;
  return infoHeader.biBitCount == 1 && infoHeader.biWidth == 2112 && infoHeader.biHeight == 1324;
}
