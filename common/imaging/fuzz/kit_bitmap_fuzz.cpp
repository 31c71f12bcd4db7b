// KitImage::Load on random files, then the conversions that walk the pixels it read.
#include <windows.h>
#include <imagekit.h>
#include <unique_handle.h>

#include <cstddef>
#include <cstdint>

#include "winplat_testing/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  const WCHAR* path = TEXT("C:\\fuzz.bmp");
  {
    const UniqueFileHandle file(
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return 0;
    DWORD written = 0;
    WriteFile(file.Get(), data, static_cast<DWORD>(size), &written, nullptr);
  }
  KitImage image;
  if (image.Load(path)) image.ToRgb24();
  return 0;
}
