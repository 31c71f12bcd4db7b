// The level-matrix providers: the built-in 40 x 40 and 60 x 60 screens, the three matrix
// banks, and the screens carried as "DAT" resources of the format library.
#include "screen/builtin_screens.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"

#include <afxwin.h>
#include <vector>

namespace screen {
namespace {

constexpr INT32 kMaximumLevel = 255;

// Index 1 of the 40 x 40 screens hands out its matrix with the rows moved up by this many.
constexpr INT32 kRowsMovedUp40 = 2;

constexpr INT32 kBankSide = 40;
constexpr size_t kBankMatrixBytes = kBankSide * kBankSide;
// A BYTE bankEntry cannot exceed 255, so 256 entries let GetBankThresholdMatrix index a bank
// without a range check.
constexpr size_t kBankEntries = 256;

// Zero-filled when the library is loaded; nothing in the library writes them.
BYTE g_banks[3][kBankEntries][kBankMatrixBytes];

// ids[k] and sides[k] belong together: the resource id of a matrix and the side of its square, so
// an entry has to be changed in both arrays.
struct ScreenSet {
  INT32 ids[3];
  INT32 sides[3];
};

// The screen sets of LoadDatScreen, matrix index 0, 1, 2 each.
constexpr ScreenSet kScreenSets[] = {
    {{1025, 1027, 1029}, {208, 348, 348}}, {{1026, 1030, 1028}, {208, 348, 348}},
    {{1023, 1009, 1024}, {200, 200, 200}}, {{1010, 1022, 1019}, {200, 200, 200}},
    {{1035, 1031, 1036}, {52, 204, 204}},  {{1008, 1027, 1029}, {200, 348, 348}},
    {{1042, 1040, 1041}, {52, 40, 40}},    {{1061, 1041, 1064}, {68, 40, 68}},
    {{1042, 1041, 1064}, {52, 40, 68}},    {{1045, 1043, 1044}, {52, 40, 40}},
    {{1032, 1050, 1031}, {204, 240, 204}}, {{1032, 1049, 1065}, {204, 240, 240}},
    {{1055, 1051, 1052}, {52, 208, 208}},  {{1063, 1051, 1052}, {136, 208, 208}},
    {{1056, 1053, 1054}, {52, 280, 280}},  {{1045, 1057, 1058}, {52, 280, 280}},
    {{1060, 1043, 1044}, {80, 40, 40}},    {{1035, 1031, 1032}, {52, 204, 204}},
    {{1068, 1066, 1067}, {52, 120, 120}},  {{1072, 1074, 1073}, {16, 16, 16}},
};

// The set in use: the twentieth.
constexpr const ScreenSet& kScreenSetInUse = kScreenSets[19];

// Tests the output pointers only; *holder itself may still be null, which means the caller lends
// no buffer.
bool ProviderArgumentsPresent(BYTE** holder, INT32* width, INT32* height, INT32* maximum) {
  return holder && width && height && maximum;
}

// Sizes and maximum are written before the copy is tried, so a caller whose buffer is refused as
// too small still learns what it needs: side 40 takes 40 x 40 = 1600 bytes.
int ProvideBuiltIn(const BYTE* matrix, INT32 side, BYTE** holder, INT32 capacity, INT32* width,
                   INT32* height, INT32* maximum) {
  *width = side;
  *height = side;
  *maximum = kMaximumLevel;
  return detail::DeliverMatrix(holder, capacity, matrix, static_cast<size_t>(side) * side);
}

}  // namespace

// Returns 1 with a malloc'd copy in *holder, or 0. Indexes 0 and 2 are delivered as stored; index
// 1 is rotated first.
int BuildThresholdMatrix40(ScreeningContext*, INT32 index, INT32, BYTE** holder, INT32 capacity,
                           INT32* width, INT32* height, INT32* maximum) {
  if (!ProviderArgumentsPresent(holder, width, height, maximum)) return 0;
  if (index < 0 || index > 2) return 0;
  constexpr INT32 n = data::kThreshold40Side;
  if (index != 1)
    return ProvideBuiltIn(data::kThreshold40[index], n, holder, capacity, width, height, maximum);
  // A local buffer is enough here, because the delivery copies it before the vector is destroyed.
  std::vector<BYTE> moved(static_cast<size_t>(n) * n);
  // The rotation wraps: with 40 rows, output row 0 is stored row 2, row 37 is row 39, and rows 38
  // and 39 are stored rows 0 and 1.
  for (INT32 row = 0; row < n; ++row)
    std::memcpy(&moved[static_cast<size_t>(row) * n],
                &data::kThreshold40[1][static_cast<size_t>((row + kRowsMovedUp40) % n) * n], n);
  return ProvideBuiltIn(moved.data(), n, holder, capacity, width, height, maximum);
}

int BuildThresholdMatrix60(ScreeningContext*, INT32 index, INT32, BYTE** holder, INT32 capacity,
                           INT32* width, INT32* height, INT32* maximum) {
  if (!ProviderArgumentsPresent(holder, width, height, maximum)) return 0;
  if (index < 0 || index > 2) return 0;
  return ProvideBuiltIn(data::kThreshold60[index], data::kThreshold60Side, holder, capacity, width,
                        height, maximum);
}

// Unlike the other providers, this one fills a lent buffer in place and reports no maximum level.
// Width and height are set even when the buffer is then refused.
int GetBankThresholdMatrix(ScreeningContext*, INT32 index, INT32, BYTE** holder, INT32 capacity,
                           INT32* width, INT32* height, BYTE bankEntry) {
  if (!holder || !width || !height) return 0;
  if (index < 0 || index > 2) return 0;
  *width = kBankSide;
  *height = kBankSide;
  // A buffer the caller lends is filled only when it is large enough.
  if (*holder && (capacity < 0 || static_cast<size_t>(capacity) < kBankMatrixBytes)) return 0;
  // Allocates only when the caller lent nothing; the new block comes from malloc and passes to the
  // caller.
  if (!*holder) *holder = static_cast<BYTE*>(std::malloc(kBankMatrixBytes));
  if (!*holder) return 0;
  std::memcpy(*holder, g_banks[index][bankEntry], kBankMatrixBytes);
  return 1;
}

// Width and height are set before the resource is looked up, so they can be filled in although the
// call returns 0; the maximum is set only once the resource has passed its checks.
int LoadDatScreen(ScreeningContext*, INT32 index, INT32, BYTE** holder, INT32 capacity,
                  INT32* width, INT32* height, INT32* maximum) {
  if (!ProviderArgumentsPresent(holder, width, height, maximum)) return 0;
  if (index < 0 || index > 2) return 0;
  const ScreenSet set = kScreenSetInUse;
  // For index 0 the set in use gives resource 1072 with side 16, so 256 bytes are needed.
  const INT32 side = set.sides[index];
  *width = side;
  *height = side;

  // The lookup follows MFC's current resource handle, so the result depends on which module that
  // handle names at the time of the call.
  const HMODULE module = AfxGetResourceHandle();
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(set.ids[index]), TEXT("DAT"));
  if (!found) return 0;
  const HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return 0;
  const size_t size = static_cast<size_t>(side) * side;
  // The pointer leads into the module's own resource data, which is not the caller's to free;
  // hence the copy at the end.
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(loaded));
  // A resource shorter than side x side is refused, as the copy would read past its end. A longer
  // one is accepted and only its first side x side bytes are used.
  if (!bytes || SizeofResource(module, found) < size) return 0;

  *maximum = kMaximumLevel;
  return detail::DeliverMatrix(holder, capacity, bytes, size);
}

}  // namespace screen
