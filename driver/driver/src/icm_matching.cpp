#include "icm_matching.h"

#include <icm.h>
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "plugin_module.h"
#include "system_helpers.h"
#include "unique_handle.h"

namespace {

constexpr WCHAR kDeviceProfileName[] = TEXT("TLV820CMS.dat");

// Tells the transforms apart for the colour caches: a new transform may have a freed one's
// address.
std::atomic<uint64_t> transformsMade{0};

// A profile read through the file calls, so that the Windows path names it on any system.
cmsHPROFILE OpenProfile(const std::string& path) {
  std::vector<BYTE> bytes;
  {
    const UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return nullptr;
    const DWORD size = GetFileSize(file.Get(), nullptr);
    DWORD read = 0;
    if (size != INVALID_FILE_SIZE && size > 0) {
      bytes.resize(size);
      if (!ReadFile(file.Get(), bytes.data(), size, &read, nullptr) || read != size) bytes.clear();
    }
  }
  if (bytes.empty()) return nullptr;
  return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

std::string SrgbProfilePath() {
  char directory[MAX_PATH] = {};
  DWORD size = sizeof directory;
  if (!GetColorDirectoryA(nullptr, directory, &size)) return {};
  char profile[MAX_PATH] = {};
  size = sizeof profile;
  if (!GetStandardColorSpaceProfileA(nullptr, LCS_sRGB, profile, &size)) return {};
  const std::string dir = directory;
  const std::string file = profile;
  if (file.compare(0, dir.size(), dir) == 0) return file;
  return dir + "\\" + file;
}

std::string DeviceProfilePath() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(PluginModule(), path, MAX_PATH);
  CutPathToFolder(path);
  if (lstrlenW(path) + lstrlenW(kDeviceProfileName) >= MAX_PATH) return {};
  lstrcatW(path, kDeviceProfileName);
  char narrow[MAX_PATH] = {};
  WideToNarrow(narrow, path, MAX_PATH);
  return narrow;
}

}  // namespace

bool IcmMatching::Open() {
  Close();
  const std::string srgbPath = SrgbProfilePath();
  if (srgbPath.empty() || (srgb_ = OpenProfile(srgbPath)) == nullptr) return false;
  const std::string devicePath = DeviceProfilePath();
  cmsHPROFILE device = devicePath.empty() ? nullptr : OpenProfile(devicePath);
  if (device == nullptr) return false;
  transform_ = cmsCreateTransform(srgb_, TYPE_BGR_8, device, TYPE_BGR_8, INTENT_PERCEPTUAL,
                                  cmsFLAGS_NOCACHE);
  cmsCloseProfile(device);
  number_ = ++transformsMade;
  return transform_ != nullptr;
}

namespace {

// A cache's entry: the colour with kFilled in its low half, the result or kPending | the
// colour's place among the row's colours to transform in its high half; 0 when empty.
constexpr uint32_t kFilled = 1u << 24;
constexpr uint32_t kPending = 1u << 31;
constexpr int kCacheBits = 14;
// Rows that each find less than an eighth of their pixels in the cache, this many in a row,
// make the next rows skip it: a photograph's noise leaves it nothing to find.
constexpr DWORD kMissedRows = 4;
constexpr DWORD kSkippedRows = 32;

uint32_t KeyOf(const BYTE* bgr) {
  return bgr[0] | bgr[1] << 8 | bgr[2] << 16 | kFilled;
}
size_t SlotOf(uint32_t key) {
  return (key * 0x9E3779B1u) >> (32 - kCacheBits);
}
void Put(BYTE* out, uint32_t bgr) {
  out[0] = static_cast<BYTE>(bgr);
  out[1] = static_cast<BYTE>(bgr >> 8);
  out[2] = static_cast<BYTE>(bgr >> 16);
}

}  // namespace

// Colours matched lately with their results, and a row's buffers for the rest.
struct IcmMatching::ColourCache {
  std::vector<uint64_t> entries = std::vector<uint64_t>(size_t{1} << kCacheBits);
  std::vector<BYTE> colours, results;  // the row's colours to transform, 3 bytes each
  std::vector<uint32_t> fills;         // pixel, colour's place: the pixels waiting for them
  uint64_t transform = 0;              // the number of the transform the entries are of
  DWORD missed = 0;                    // rows in a row that found little in the cache
  DWORD skip = 0;                      // rows still to go without the cache
};

IcmMatching::IcmMatching() = default;
IcmMatching::~IcmMatching() {
  Close();
}

void IcmMatching::TransformRow(const BYTE* in, BYTE* out, DWORD pixels) const {
  Rows(*this).Transform(in, out, pixels);
}

IcmMatching::Rows::Rows(const IcmMatching& matching)
    : matching_(matching), cache_(matching.TakeCache()) {}

IcmMatching::Rows::~Rows() {
  if (cache_ != nullptr) matching_.GiveCache(std::move(cache_));
}

void IcmMatching::Rows::Transform(const BYTE* in, BYTE* out, DWORD pixels) {
  if (matching_.transform_ == nullptr || pixels == 0) return;
  ColourCache* const cache = cache_.get();
  if (cache == nullptr || cache->skip > 0) {
    if (cache != nullptr) --cache->skip;
    matching_.TransformEach(in, out, pixels);
    return;
  }
  if (cache->colours.size() < size_t{pixels} * 3) {
    try {
      cache->colours.resize(size_t{pixels} * 3);
      cache->results.resize(size_t{pixels} * 3);
      cache->fills.resize(size_t{pixels} * 2);
    } catch (const std::bad_alloc&) {
      matching_.TransformEach(in, out, pixels);
      return;
    }
  }
  uint64_t* const entries = cache->entries.data();
  BYTE* const colours = cache->colours.data();
  uint32_t* const fills = cache->fills.data();
  // A pixel like the one before it takes what that one took without a look into the cache.
  uint32_t count = 0, waiting = 0, key = 0, value = 0;
  for (DWORD x = 0; x < pixels; ++x) {
    const BYTE* p = in + size_t{x} * 3;
    if (const uint32_t next = KeyOf(p); next != key) {
      key = next;
      uint64_t& entry = entries[SlotOf(key)];
      if (static_cast<uint32_t>(entry) == key) {
        value = static_cast<uint32_t>(entry >> 32);
      } else {
        std::memcpy(colours + size_t{count} * 3, p, 3);
        value = kPending | count++;
        entry = key | uint64_t{value} << 32;
      }
    }
    if (value & kPending) {
      fills[2 * waiting] = x;
      fills[2 * waiting + 1] = value & ~kPending;
      ++waiting;
    } else {
      Put(out + size_t{x} * 3, value);
    }
  }
  if (count > 0) {
    BYTE* const results = cache->results.data();
    cmsDoTransform(matching_.transform_, colours, results, count);
    for (uint32_t i = 0; i < count; ++i) {
      const BYTE* r = results + size_t{i} * 3;
      const uint32_t colour = KeyOf(colours + size_t{i} * 3);
      uint64_t& entry = entries[SlotOf(colour)];
      // Not when a later colour of the row took the entry.
      if (static_cast<uint32_t>(entry) == colour)
        entry = colour | uint64_t{static_cast<uint32_t>(KeyOf(r) & ~kFilled)} << 32;
    }
    for (uint32_t i = 0; i < waiting; ++i)
      std::memcpy(out + size_t{fills[2 * i]} * 3, results + size_t{fills[2 * i + 1]} * 3, 3);
  }
  if (uint64_t{count} * 8 <= uint64_t{pixels} * 7) {
    cache->missed = 0;
  } else if (++cache->missed == kMissedRows) {
    cache->missed = 0;
    cache->skip = kSkippedRows;
  }
}

void IcmMatching::TransformEach(const BYTE* in, BYTE* out, DWORD pixels) const {
  if (transform_ == nullptr) return;
  // Without the cache every pixel is worked out, so a run of one colour (a card is mostly
  // white) is transformed once and its result repeated; the rest goes in one call.
  constexpr DWORD kRun = 16;
  const auto same = [&](DWORD a, DWORD b) { return std::memcmp(in + a * 3, in + b * 3, 3) == 0; };
  DWORD mixed = 0;  // the first pixel not transformed yet
  for (DWORD x = 0; x < pixels;) {
    DWORD end = x + 1;
    while (end < pixels && same(end, x)) ++end;
    if (end - x >= kRun) {
      if (x > mixed) cmsDoTransform(transform_, in + mixed * 3, out + mixed * 3, x - mixed);
      cmsDoTransform(transform_, in + x * 3, out + x * 3, 1);
      for (DWORD i = x + 1; i < end; ++i) std::memcpy(out + i * 3, out + x * 3, 3);
      mixed = end;
    }
    x = end;
  }
  if (pixels > mixed) cmsDoTransform(transform_, in + mixed * 3, out + mixed * 3, pixels - mixed);
}

namespace {

// The caches no band holds, kept for the next document's bands: fresh ones would cost a page
// fault for every few hundred colours.
struct SpareCaches {
  std::mutex lock;
  std::vector<std::unique_ptr<IcmMatching::ColourCache>> caches;
};
SpareCaches& Spares() {
  static SpareCaches spares;
  return spares;
}

}  // namespace

std::unique_ptr<IcmMatching::ColourCache> IcmMatching::TakeCache() const {
  std::unique_ptr<ColourCache> cache;
  {
    SpareCaches& spares = Spares();
    std::lock_guard lock(spares.lock);
    if (!spares.caches.empty()) {
      cache = std::move(spares.caches.back());
      spares.caches.pop_back();
    }
  }
  try {
    if (cache == nullptr) cache = std::make_unique<ColourCache>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Another transform's colours are forgotten.
  if (cache->transform != number_) {
    std::fill(cache->entries.begin(), cache->entries.end(), 0);
    cache->transform = number_;
    cache->missed = cache->skip = 0;
  }
  return cache;
}

void IcmMatching::GiveCache(std::unique_ptr<ColourCache> cache) const {
  SpareCaches& spares = Spares();
  std::lock_guard lock(spares.lock);
  try {
    spares.caches.push_back(std::move(cache));
  } catch (const std::bad_alloc&) {
  }
}

void IcmMatching::Close() {
  if (transform_ != nullptr) cmsDeleteTransform(transform_);
  if (srgb_ != nullptr) cmsCloseProfile(srgb_);
  transform_ = nullptr;
  srgb_ = nullptr;
}
