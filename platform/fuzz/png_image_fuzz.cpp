// ReadPng on random files: never more memory than the limits allow, never an abort.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "printer_core/document.h"
#include "winplat_testing/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  const std::filesystem::path file = machine.Root() / "input.png";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::string error;
  (void)printer_core::ReadPng(file, &error);
  return 0;
}
