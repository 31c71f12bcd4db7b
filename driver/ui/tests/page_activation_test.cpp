// The pages' activation context, made from the manifest of the resource library wherever the
// library lies.
#include "ui_module.h"
#include "unique_handle.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <wide_string.h>

namespace {

namespace fs = std::filesystem;

class PageActivation : public ::testing::Test {
 protected:
  void TearDown() override { UniqueModule::CloseHeld(ResourceLibrary); }

  // The resource library loaded from a folder whose Windows path, with its trailing backslash,
  // has `chars` characters (in names of at most 200).
  void LoadLibraryFrom(size_t chars) {
    WideString windowsPath = TEXT("C:\\");
    fs::path folder = machine_.Root() / "c";
    while (windowsPath.size() < chars) {
      const size_t length = std::min<size_t>(200, chars - windowsPath.size() - 1);
      const std::string name(length, 'r');
      folder /= name;
      windowsPath += WideString(name.begin(), name.end()) + TEXT("\\");
    }
    ASSERT_EQ(windowsPath.size(), chars);
    fs::create_directories(folder);
    fs::copy_file(winplat::testing::BuiltFile(RESOURCE_LIBRARY), folder / "TLV820RC.dll");
    ResourceLibrary = LoadLibraryW((windowsPath + TEXT("TLV820RC.dll")).c_str());
    ASSERT_NE(ResourceLibrary, nullptr);
  }

  winplat::testing::ScopedMachine machine_;
};

TEST_F(PageActivation, IsMadeFromTheLibraryWhateverTheLengthOfItsPath) {
  // A short path, one of 260 characters that fills the first buffer exactly, and one of 713
  // that the buffer doubles twice for.
  for (size_t folderChars : {20u, 247u, 700u}) {
    SCOPED_TRACE(folderChars);
    ASSERT_NO_FATAL_FAILURE(LoadLibraryFrom(folderChars));
    HANDLE context = CreatePageActivationContext();
    EXPECT_NE(context, INVALID_HANDLE_VALUE);
    EXPECT_NE(context, nullptr);
    ULONG_PTR cookie = 0;
    EXPECT_TRUE(ActivateActCtx(context, &cookie));
    EXPECT_TRUE(DeactivateActCtx(0, cookie));
    if (context != INVALID_HANDLE_VALUE && context != nullptr) ReleaseActCtx(context);
    UniqueModule::CloseHeld(ResourceLibrary);
  }
}

TEST_F(PageActivation, WithoutTheLibraryThereIsNone) {
  EXPECT_EQ(CreatePageActivationContext(), INVALID_HANDLE_VALUE);
}

}  // namespace
