// The status monitor (TLV820SM.exe as a logon starts it, the printer's window open on its
// job) under senders that keep to none of its printers and jobs: per thousand messages, what
// its resident memory grew by and its threads at most, by the kind of sender:
// - arg 0: a new printer name each message (reports that would make a record and a window);
// - arg 1: a new job id of the real printer each message, its window open;
// - arg 2: eight senders at once, of both and of answered words.
// The memory is the monitor's own (another process), read before and after each thousand:
// kb_first_1000 while its records and its window's queue fill, kb_per_1000_after on average
// for each thousand after, which a bounded monitor keeps near nothing.
#include <benchmark/benchmark.h>
#include <winplat_testing/built_files.h>
#include <winplat_testing/logon.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>
#include <windows.h>
#include <wide_string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "installed_monitor.h"
#include "process_use.h"
#include "status_monitor_services.h"
#include "status_sender.h"
#include "unique_handle.h"

namespace {

namespace wt = winplat::testing;
using process_use::ResidentKb;
using process_use::ThreadsOf;

constexpr int kMessages = 1000;

WideString Number(uint64_t n) {
  const std::string digits = std::to_string(n);
  return WideString(digits.begin(), digits.end());
}

void Send(const WideString& message, statussend::ReadReply reply) {
  statussend::SendResult result;
  do {
    result = statussend::SendStatusReport(message, reply, kStatusPipeName);
  } while (!result.sent && result.error == ERROR_PIPE_BUSY);
}

// The monitor as a logon starts it, serving printer V820 with one job and its window open.
class RunningMonitor {
 public:
  bool Start(std::string* error) {
    *error = status_monitor_testing::InstallStatusMonitor(machine_.Root(), "TLV820SM.exe");
    if (!error->empty()) return false;
    wt::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001")});
    job_ = wt::QueueJob({.document = TEXT("card.png")});
    std::vector<wt::LoggedOnProgram> started = wt::LogOn();
    if (started.size() != 1 || !started[0].process) {
      *error = "the monitor did not start";
      return false;
    }
    process_.Reset(started[0].process);
    id_ = started[0].processId;
    if (!wt::WaitUntil([] { return WaitNamedPipeW(kStatusPipeName, 100) != FALSE; }, 20000)) {
      *error = "no pipe";
      return false;
    }
    Send(TEXT("ShowStatus/V820/") + Number(job_) + TEXT("/SN1/1/"), statussend::ReadReply::No);
    if (!wt::WaitForWindow(TEXT("V820 Status Monitor"), 20000)) {
      *error = "no window";
      return false;
    }
    return true;
  }
  ~RunningMonitor() {
    if (!process_) return;
    Send(kExitStatusMessage, statussend::ReadReply::No);
    WaitForSingleObject(process_.Get(), 20000);
  }
  DWORD Id() const { return id_; }
  uint32_t Job() const { return job_; }

 private:
  wt::ScopedMachine machine_;
  UniqueKernelHandle process_;
  DWORD id_ = 0;
  uint32_t job_ = 0;
};

// Message `i` of a sender of the kind.
WideString Hostile(int kind, uint64_t i) {
  switch (kind) {
    case 0:
      return TEXT("UpdateStatus/P") + Number(i) + TEXT("/1/0x45000201/0/0/0/");
    case 1:
      return TEXT("UpdateStatus/V820/") + Number(1000000 + i) + TEXT("/0x45000201/0/0x57000000/0/");
    default:
      switch (i % 4) {
        case 0:
          return Hostile(0, i);
        case 1:
          return Hostile(1, i);
        case 2:
          return TEXT("PageEnd/Q") + Number(i) + TEXT("/1/1/");
        default:
          return TEXT("UnshowSM/Q") + Number(i) + TEXT("/");
      }
  }
}

void BM_HostileMessages(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  RunningMonitor monitor;
  std::string error;
  if (!monitor.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  long first = 0;
  long later = 0;
  int peakThreads = 0;
  uint64_t next = 0;
  for (auto _ : state) {
    const long before = ResidentKb(monitor.Id());
    std::atomic<bool> sending{true};
    std::thread watch([&] {
      while (sending) {
        peakThreads = std::max(peakThreads, ThreadsOf(monitor.Id()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const int senders = kind == 2 ? 8 : 1;
    std::vector<std::thread> threads;
    const uint64_t base = next;
    for (int s = 0; s < senders; ++s)
      threads.emplace_back([&, s] {
        for (int i = s; i < kMessages; i += senders) {
          const WideString message = Hostile(kind, base + static_cast<uint64_t>(i));
          Send(message, message.starts_with(TEXT("UnshowSM")) ? statussend::ReadReply::Yes
                                                         : statussend::ReadReply::No);
        }
      });
    for (std::thread& thread : threads) thread.join();
    next += kMessages;
    sending = false;
    watch.join();
    (base == 0 ? first : later) += ResidentKb(monitor.Id()) - before;
  }
  state.counters["kb_first_1000"] = static_cast<double>(first);
  state.counters["kb_per_1000_after"] =
      static_cast<double>(later) /
      static_cast<double>(std::max<int64_t>(state.iterations() - 1, 1));
  state.counters["threads_peak"] = peakThreads;
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_HostileMessages)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("sender")
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
