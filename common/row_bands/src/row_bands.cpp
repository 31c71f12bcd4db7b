#include "row_bands.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// The bytes a band is worth a thread for.
constexpr uint64_t kBandBytes = 256 * 1024;

struct Bands {
  LONG rows;
  DWORD count;
  const std::function<void(LONG, LONG)>* run;
  std::atomic<DWORD> next{0};

  LONG Start(DWORD band) const {
    return static_cast<LONG>(static_cast<int64_t>(rows) * band / count);
  }
  // Takes bands until none is left.
  void RunAll() {
    for (DWORD band; (band = next.fetch_add(1, std::memory_order_relaxed)) < count;)
      (*run)(Start(band), Start(band + 1));
  }
};

void CALLBACK RunBands(PTP_CALLBACK_INSTANCE, PVOID context, PTP_WORK) {
  static_cast<Bands*>(context)->RunAll();
}

}  // namespace

DWORD RowBandsFor(LONG rows, size_t rowBytes) {
  if (rows <= 0) return 1;
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  const uint64_t worth = static_cast<uint64_t>(rows) * rowBytes / kBandBytes;
  return static_cast<DWORD>(
      std::clamp<uint64_t>(std::min<uint64_t>(worth, static_cast<uint64_t>(rows)), 1,
                           std::max<DWORD>(info.dwNumberOfProcessors, 1)));
}

void ForEachRowBand(LONG rows, DWORD bands, const std::function<void(LONG first, LONG end)>& run) {
  if (rows <= 0) return;
  Bands work{
      .rows = rows, .count = std::clamp<DWORD>(bands, 1, static_cast<DWORD>(rows)), .run = &run};
  // The pool's threads help with the bands; without them this thread runs them all.
  PTP_WORK pool = work.count > 1 ? CreateThreadpoolWork(RunBands, &work, nullptr) : nullptr;
  if (pool != nullptr)
    for (DWORD i = 1; i < work.count; ++i) SubmitThreadpoolWork(pool);
  work.RunAll();
  if (pool == nullptr) return;
  // Callbacks that have not started would find no band left.
  WaitForThreadpoolWorkCallbacks(pool, TRUE);
  CloseThreadpoolWork(pool);
}
