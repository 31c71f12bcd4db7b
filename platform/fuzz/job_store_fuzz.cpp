// The spooler's stored files as another process (or a damaged disk) may leave them: a job's
// job.ini, devmode.bin and data.spl, a printer's entry and a port's, read back through the
// spooler's calls. What a call hands out must lie inside the caller's buffer, a DEVMODE whole.
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

namespace {

void Put(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  static const bool added = [] {
    winplat::testing::AddPrinter({.name = u"V820", .port = u"LPT1:"});
    return true;
  }();
  (void)added;
  // The input split in three: the job entry, its devmode and the port entry.
  const size_t third = size / 3;
  const std::filesystem::path root = machine.Root();
  Put(root / "spooler/jobs/7/job.ini", data, third);
  Put(root / "spooler/jobs/7/devmode.bin", data + third, third);
  Put(root / "spooler/jobs/7/data.spl", data, size);
  Put(root / "spooler/ports/LPT9%3A.ini", data + 2 * third, size - 2 * third);

  HANDLE printer = nullptr;
  if (OpenPrinterW(const_cast<LPWSTR>(u"V820"), &printer, nullptr)) {
    for (DWORD level : {1u, 2u}) {
      // In a buffer of exactly the size asked for, so that what lies outside it shows.
      DWORD needed = 0;
      GetJobW(printer, 7, level, nullptr, 0, &needed);
      std::vector<BYTE> buffer(needed ? needed : 1);
      if (!GetJobW(printer, 7, level, buffer.data(), needed, &needed) || level != 2) continue;
      const DEVMODEW* dm = reinterpret_cast<JOB_INFO_2W*>(buffer.data())->pDevMode;
      if (!dm) continue;
      // Every byte the record says it holds.
      const auto* bytes = reinterpret_cast<const volatile BYTE*>(dm);
      unsigned sum = 0;
      for (size_t i = 0; i < size_t(dm->dmSize) + dm->dmDriverExtra; ++i) sum += bytes[i];
      (void)sum;
    }
    ClosePrinter(printer);
  }
  std::vector<BYTE> ports(65536);
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 2, ports.data(), static_cast<DWORD>(ports.size()), &needed, &count);
  std::error_code ec;
  std::filesystem::remove_all(root / "spooler/jobs/7", ec);
  return 0;
}
