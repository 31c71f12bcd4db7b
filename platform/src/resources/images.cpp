// LoadBitmapW, LoadImageW, LoadIconW and the icon-directory helpers over a module's RT_BITMAP,
// RT_GROUP_ICON and RT_ICON resources; a null instance gives the system icons (IDI_*).
#include "pictures.h"

#include <winplat/errors.h>
#include <winplat/resources.h>
#include <winplat/user.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

using namespace winplat::resources;

namespace {

// Only integer names can qualify: a text name is rejected before its pointer is read as a number.
bool IsSystemIcon(LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return false;
  const auto id = reinterpret_cast<ULONG_PTR>(name);
  return id >= 32512 && id <= 32518;
}

// The bytes of a resource, or null with the last error set.
const BYTE* ResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type, DWORD& size) {
  // A failed search leaves size untouched, so callers must test the pointer before they use size.
  HRSRC found = FindResourceW(instance, name, type);
  if (!found) return nullptr;
  size = SizeofResource(instance, found);
  return static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
}

int SystemIconSize() {
  const int size = GetSystemMetrics(SM_CXICON);
  // A metric of 0 or less would make the nearest-size search and the drawing meaningless, hence
  // the fallback to 32.
  return size > 0 ? size : 32;
}

// Icons and bitmaps handed out with LR_SHARED (and every LoadIconW): one per resource and size,
// kept for the process's life.
struct SharedKey {
  HINSTANCE instance;
  UINT type;
  // Exactly one of id and name carries the resource's name: id stays 0 for a text name, and name
  // stays empty for an integer one.
  ULONG_PTR id;
  std::u16string name;
  // The size as the caller asked for it, before defaults are applied, so a request for 0 x 0 and
  // one for 32 x 32 are separate entries even when both give 32 x 32.
  int cx, cy;
  bool operator<(const SharedKey& o) const {
    return std::tie(instance, type, id, name, cx, cy) < std::tie(o.instance, o.type, o.id, o.name, o.cx, o.cy);
  }
};

std::mutex sharedMutex;
std::map<SharedKey, HANDLE>& Shared() {
  // Allocated once and not deleted, so the map can still be used while static objects are being
  // destroyed.
  static auto* shared = new std::map<SharedKey, HANDLE>;
  return *shared;
}

SharedKey KeyOf(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy) {
  SharedKey key{instance, type, 0, {}, cx, cy};
  if (IS_INTRESOURCE(name)) {
    key.id = reinterpret_cast<ULONG_PTR>(name);
  } else {
    // Resource names match without regard to case, so a to z are folded to capitals: "app" and
    // "App" share one entry. Other characters are kept as they are.
    for (const WCHAR* p = name; *p; ++p) key.name += (*p >= u'a' && *p <= u'z') ? static_cast<WCHAR>(*p - 32) : *p;
  }
  return key;
}

// Works in two steps for a module's icon: the RT_GROUP_ICON directory gives the id of the best
// image, then the RT_ICON resource of that id is decoded. System icons skip both and are drawn on
// request.
HICON LoadIconImage(HINSTANCE instance, LPCWSTR name, int cx, int cy, UINT flags) {
  const bool defaultSize = (flags & LR_DEFAULTSIZE) != 0;
  if (!instance && IsSystemIcon(name)) {
    // The drawing is square and takes its size from cx alone; IconFromPixels then scales it. With
    // a system size of 32, cx 0 and cy 16 draw at 32 x 32 and give a 32 x 16 icon.
    const int size = cx > 0 ? cx : SystemIconSize();
    IconPixels pixels;
    DrawSystemIcon(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)), size, pixels);
    return IconFromPixels(pixels, cx > 0 ? cx : size, cy > 0 ? cy : size);
  }
  DWORD size = 0;
  const BYTE* group = ResourceBytes(instance, name, RT_GROUP_ICON, size);
  if (!group) return nullptr;
  // Chosen against the system size when no size is asked for; without LR_DEFAULTSIZE the
  // chosen image keeps its own size.
  const int wantX = cx > 0 ? cx : SystemIconSize(), wantY = cy > 0 ? cy : SystemIconSize();
  const int id = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group), TRUE, wantX, wantY, flags);
  if (!id) return nullptr;
  DWORD imageSize = 0;
  const BYTE* image = ResourceBytes(instance, MAKEINTRESOURCEW(id), RT_ICON, imageSize);
  if (!image) return nullptr;
  // 0 makes IconFromPixels keep the image's own size. If the group holds only a 48 x 48 image and
  // the system size is 32, a request for 0 x 0 gives 48 x 48, or 32 x 32 with LR_DEFAULTSIZE.
  const int outX = cx > 0 ? cx : defaultSize ? wantX : 0;
  const int outY = cy > 0 ? cy : defaultSize ? wantY : 0;
  return CreateIconFromResourceEx(const_cast<PBYTE>(image), imageSize, TRUE, 0x00030000, outX, outY, flags);
}

HANDLE LoadUnshared(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_BITMAP) {
    DWORD size = 0;
    const BYTE* dib = ResourceBytes(instance, name, RT_BITMAP, size);
    if (!dib) return nullptr;
    HBITMAP bitmap = BitmapFromPackedDib(dib, size, (flags & LR_CREATEDIBSECTION) != 0);
    // A null bitmap here means that the resource exists but its DIB could not be used; a missing
    // resource has already returned with the error of the search.
    if (!bitmap) SetLastError(ERROR_INVALID_DATA);
    return bitmap;
  }
  return LoadIconImage(instance, name, cx, cy, flags);
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  // Not shared: each successful call makes a new bitmap, which the caller must delete.
  return static_cast<HBITMAP>(LoadUnshared(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON) || (flags & LR_LOADFROMFILE) || cx < 0 || cy < 0) {
    SetLastError(type == IMAGE_CURSOR || (flags & LR_LOADFROMFILE) ? ERROR_CALL_NOT_IMPLEMENTED
                                                                   : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(flags & LR_SHARED)) return LoadUnshared(instance, name, type, cx, cy, flags);
  // The key is built before the lock is taken, which keeps the string work out of the critical
  // section.
  const SharedKey key = KeyOf(instance, name, type, cx, cy);
  // Held across the load as well as the lookup; otherwise two threads could both miss, load the
  // same resource twice and hand out different handles.
  std::lock_guard lock(sharedMutex);
  auto found = Shared().find(key);
  if (found != Shared().end()) return found->second;
  HANDLE loaded = LoadUnshared(instance, name, type, cx, cy, flags);
  // Failures are not remembered, so a later call tries again.
  if (loaded) Shared()[key] = loaded;
  return loaded;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

int LookupIconIdFromDirectoryEx(PBYTE directory, BOOL icon, int cx, int cy, UINT /*flags*/) {
  WORD header[3];
  if (!directory || !icon) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Copied out because resource bytes need not be aligned for WORD. The three words are a reserved
  // 0, the type (1 for icons) and the number of entries.
  std::memcpy(header, directory, sizeof header);
  if (header[0] != 0 || header[1] != 1 || header[2] == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  // A size of 0 is the system's.
  if (cx <= 0) cx = SystemIconSize();
  if (cy <= 0) cy = SystemIconSize();
  // The nearest size; on a tie the larger image, then the deeper one.
  int best = 0;
  long bestDistance = 0;
  int bestWidth = 0, bestBits = 0;
  for (WORD i = 0; i < header[2]; ++i) {
    // Entries of 14 bytes follow the 6-byte header, so entry 2 starts at byte 34.
    const BYTE* entry = directory + 6 + 14 * i;
    // A byte cannot hold 256, so the format stores that size as 0.
    const int width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
    WORD bits = 0, id = 0;
    std::memcpy(&bits, entry + 6, 2);
    std::memcpy(&id, entry + 12, 2);
    const long distance = std::labs(width - cx) + std::labs(height - cy);
    // best stays 0 until an entry is taken, which makes the first one win outright. For 32 x 32,
    // images of 16 x 16 and 48 x 48 are both at distance 32, and the larger one is chosen because
    // shrinking loses less than enlarging.
    const bool better = !best || distance < bestDistance ||
                        (distance == bestDistance && (width > bestWidth || (width == bestWidth && bits > bestBits)));
    if (better) {
      best = id;
      bestDistance = distance;
      bestWidth = width;
      bestBits = bits;
    }
  }
  return best;
}

HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD version, int cx, int cy, UINT) {
  IconPixels pixels;
  // DecodeIconImage comes last in the chain, so it runs only on non-null bits of the one accepted
  // format version.
  if (!bits || !icon || version != 0x00030000 || !DecodeIconImage(bits, size, pixels)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return IconFromPixels(pixels, cx, cy);
}
