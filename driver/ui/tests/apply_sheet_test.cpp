// What an apply does with the process-wide state of the pages: the format library that the
// Graphics pages loaded for their sample is let go.
#include "sheets.h"
#include "ui_module.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

int NoSharpening(int, UINT32, int, UINT32, const BYTE*, UINT32, HGLOBAL*, int*, float, float) {
  return 0;
}

TEST(ApplySheet, FreesTheFormatLibraryOfTheGraphicsPages) {
  winplat::testing::ScopedMachine machine;
  const fs::path folder =
      machine.Root() / "c" / "Windows" / "System32" / "spool" / "drivers" / "x64" / "3";
  fs::create_directories(folder);
  fs::copy_file(winplat::testing::BuiltFile(MODULE_FILE), folder / "TLV820FM.dll");
  constexpr WCHAR kLibrary[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820FM.dll");
  FormatLibrary = LoadLibraryW(kLibrary);
  ASSERT_NE(FormatLibrary, nullptr);
  ASSERT_EQ(GetModuleHandleW(kLibrary), FormatLibrary);
  UnsharpMaskImgFn = NoSharpening;

  // A context with nothing to push, no settings to read and no printer to name.
  SheetContext context{};
  EXPECT_EQ(ApplySheet(nullptr, &context), 1);
  EXPECT_EQ(FormatLibrary, nullptr);
  EXPECT_EQ(UnsharpMaskImgFn, nullptr);
  EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr) << "the library's one load is given back";

  // Without a library an apply frees nothing; without a context it does nothing.
  EXPECT_EQ(ApplySheet(nullptr, &context), 1);
  UnsharpMaskImgFn = NoSharpening;
  EXPECT_EQ(ApplySheet(nullptr, nullptr), 0);
  EXPECT_EQ(UnsharpMaskImgFn, NoSharpening);
  UnsharpMaskImgFn = nullptr;
}

}  // namespace
