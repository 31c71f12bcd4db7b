#include "job_fixture.h"

#include "docdata/document_data.h"

#include <winspool.h>

#include "unique_printer.h"

#include <filesystem>
#include <fstream>
#include <vector>
#include <wide_string.h>

namespace cardfm_testing {
namespace {

constexpr DWORD kStringValue = 1;  // REG_SZ

class DocumentData : public JobFixture {
 public:
  void SetUp() override {
    JobFixture::SetUp();
    admin_.Reset(OpenPrinterToManage(TEXT("V820")));
    ASSERT_TRUE(admin_);
  }
  // What the test made on drive C: goes, since a machine that is not the stand-in's keeps it.
  void TearDown() override {
    std::error_code ignored;
    for (const std::filesystem::path& made : made_) std::filesystem::remove_all(made, ignored);
    admin_.Reset();
    JobFixture::TearDown();
  }

  void SetValue(const WideString& key, const WideString& value, const WideString& text,
                bool terminated = true) {
    const DWORD bytes = static_cast<DWORD>((text.size() + (terminated ? 1 : 0)) * sizeof(WCHAR));
    ASSERT_EQ(
        SetPrinterDataExW(admin_.Get(), key.c_str(), value.c_str(), kStringValue,
                          reinterpret_cast<LPBYTE>(const_cast<WCHAR*>(text.c_str())), bytes),
        ERROR_SUCCESS);
  }
  bool HasValue(const WideString& key, const WideString& value) {
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataExW(admin_.Get(), key.c_str(), value.c_str(), &type, nullptr, 0,
                             &needed) == ERROR_MORE_DATA;
  }

  // A folder below C:\ with files, as Windows and host paths.
  WideString MakeFolder(const std::string& name, std::initializer_list<const char*> files) {
    std::filesystem::path host = Host(name);
    Made(host);
    std::filesystem::create_directories(host);
    for (const char* file : files) {
      Made(host / file);
      std::filesystem::create_directories((host / file).parent_path());
      std::ofstream(host / file) << "x";
    }
    WideString windows = TEXT("C:\\");
    for (char c : name) windows += c == '/' ? TEXT('\\') : static_cast<WCHAR>(c);
    return windows;
  }
  std::filesystem::path Host(const std::string& name) const { return HostPath("C:\\" + name); }

  // ZEndDoc of a job on a document of that name.
  void EndDocument(const WideString& name) {
    DocSettings doc = MakeDoc();
    std::fill(std::begin(doc.DocumentName), std::end(doc.DocumentName), 0);
    std::copy(name.begin(), name.end(), doc.DocumentName);
    StartJob(doc);
    ZEndDoc();
    ZEndJob();
  }

  // Notes the outermost folder or file of path that does not exist yet.
  void Made(const std::filesystem::path& path) {
    std::filesystem::path outermost;
    for (std::filesystem::path p = path; !p.empty() && !std::filesystem::exists(p);
         p = p.parent_path()) {
      outermost = p;
      if (p == p.parent_path()) break;
    }
    if (!outermost.empty()) made_.push_back(outermost);
  }

  UniquePrinterHandle admin_;
  std::vector<std::filesystem::path> made_;
};

TEST_F(DocumentData, PageImagePathIsTheDocumentsPageValue) {
  ASSERT_NO_FATAL_FAILURE(
      SetValue(TEXT("CE_Data\\Badge"), TEXT("3_H_1"), TEXT("C:\\images\\seal.bmp")));
  ASSERT_NO_FATAL_FAILURE(SetValue(TEXT("CE_Data\\Badge"), TEXT("2_S_1"), TEXT("C:\\cut"),
                                   false));  // data without its NUL
  WideString path;
  EXPECT_TRUE(GetPanelImagePath(printer_.Get(), TEXT("Badge"), path, 3, TEXT("H_1")));
  EXPECT_EQ(path, TEXT("C:\\images\\seal.bmp"));
  EXPECT_TRUE(GetPanelImagePath(printer_.Get(), TEXT("Badge"), path, 2, TEXT("S_1")));
  EXPECT_EQ(path, TEXT("C:\\cut"));
  EXPECT_FALSE(GetPanelImagePath(printer_.Get(), TEXT("Badge"), path, 1, TEXT("H_1")));
  EXPECT_FALSE(GetPanelImagePath(printer_.Get(), TEXT("Other"), path, 3, TEXT("H_1")));
  EXPECT_FALSE(GetPanelImagePath(INVALID_HANDLE_VALUE, TEXT("Badge"), path, 3, TEXT("H_1")));
}

TEST_F(DocumentData, OnePageValueCanBeDeleted) {
  ASSERT_NO_FATAL_FAILURE(SetValue(TEXT("CE_Data\\Badge"), TEXT("3_H_1"), TEXT("a")));
  ASSERT_NO_FATAL_FAILURE(SetValue(TEXT("CE_Data\\Badge"), TEXT("3_I_1"), TEXT("b")));
  EXPECT_TRUE(DeletePanelImageValue(TEXT("V820"), TEXT("Badge"), 3, TEXT("H_1")));
  EXPECT_FALSE(HasValue(TEXT("CE_Data\\Badge"), TEXT("3_H_1")));
  EXPECT_TRUE(HasValue(TEXT("CE_Data\\Badge"), TEXT("3_I_1")));
  EXPECT_FALSE(DeletePanelImageValue(TEXT("V820"), TEXT("Badge"), 3, TEXT("H_1")));
}

TEST_F(DocumentData, EndDocRemovesTheKeyAndAFolderOfFiles) {
  const WideString folder = MakeFolder("overlay", {"1.bmp", "2.bmp"});
  ASSERT_NO_FATAL_FAILURE(SetValue(TEXT("CE_Data\\Badge"), TEXT("Overlayer_Dir"), folder));
  ASSERT_NO_FATAL_FAILURE(
      SetValue(TEXT("CE_Data\\Badge"), TEXT("1_H_1"), folder + TEXT("\\1.bmp")));
  ASSERT_NO_FATAL_FAILURE(SetValue(TEXT("CE_Data\\Other"), TEXT("1_H_1"), TEXT("kept")));
  EndDocument(TEXT("Badge"));
  EXPECT_FALSE(HasValue(TEXT("CE_Data\\Badge"), TEXT("1_H_1")));
  EXPECT_FALSE(std::filesystem::exists(Host("overlay")));
  EXPECT_TRUE(HasValue(TEXT("CE_Data\\Other"), TEXT("1_H_1")));
}

TEST_F(DocumentData, SubFoldersAreEmptiedAndKept) {
  const WideString folder = MakeFolder("overlay", {"1.bmp", "sub/2.bmp", "sub/deeper/3.bmp"});
  ASSERT_NO_FATAL_FAILURE(SetValue(TEXT("CE_Data\\Badge"), TEXT("Overlayer_Dir"), folder));
  EndDocument(TEXT("Badge"));
  EXPECT_TRUE(std::filesystem::is_empty(Host("overlay/sub/deeper")));
  EXPECT_FALSE(std::filesystem::exists(Host("overlay/1.bmp")));
  EXPECT_FALSE(std::filesystem::exists(Host("overlay/sub/2.bmp")));
}

TEST_F(DocumentData, WithoutAFolderValueOnlyTheKeyGoes) {
  MakeFolder("overlay", {"1.bmp"});
  ASSERT_NO_FATAL_FAILURE(
      SetValue(TEXT("CE_Data\\Badge"), TEXT("1_H_1"), TEXT("C:\\overlay\\1.bmp")));
  EndDocument(TEXT("Badge"));
  EXPECT_FALSE(HasValue(TEXT("CE_Data\\Badge"), TEXT("1_H_1")));
  EXPECT_TRUE(std::filesystem::exists(Host("overlay/1.bmp")));
}

TEST_F(DocumentData, DocumentWithoutANameRemovesNothing) {
  ASSERT_NO_FATAL_FAILURE(SetValue(TEXT("CE_Data\\Badge"), TEXT("1_H_1"), TEXT("kept")));
  ASSERT_NO_FATAL_FAILURE(
      SetValue(TEXT("CE_Data"), TEXT("Overlayer_Dir"), MakeFolder("overlay", {"1.bmp"})));
  for (const WCHAR* name : {TEXT(""), TEXT("\\"), TEXT("\\\\")}) EndDocument(name);
  EXPECT_TRUE(HasValue(TEXT("CE_Data\\Badge"), TEXT("1_H_1")));
  EXPECT_TRUE(std::filesystem::exists(Host("overlay/1.bmp")));
}

TEST_F(DocumentData, LinksInTheFolderAreNotFollowed) {
  MakeFolder("outside", {"keep.bmp"});
  const WideString folder = MakeFolder("overlay", {"1.bmp"});
  if (!MakeSymbolicLink(Host("outside"), Host("overlay/folder-link"), true) ||
      !MakeSymbolicLink(Host("outside/keep.bmp"), Host("overlay/file-link")))
    GTEST_SKIP() << "CreateSymbolicLinkW is not implemented by Wine; Windows makes the links, "
                    "which the folder's removal must not follow as it does not here";
  ASSERT_NO_FATAL_FAILURE(SetValue(TEXT("CE_Data\\Badge"), TEXT("Overlayer_Dir"), folder));
  EndDocument(TEXT("Badge"));
  EXPECT_TRUE(std::filesystem::exists(Host("outside/keep.bmp")));
  EXPECT_FALSE(std::filesystem::exists(Host("overlay/1.bmp")));
}

TEST_F(DocumentData, RootsAndSystemFoldersAreNeverEmptied) {
  WCHAR windows[MAX_PATH];
  WCHAR system[MAX_PATH];
  ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  MakeFolder("", {"root.txt"});
  // The Windows folder as a folder below C:\ (its path without "C:\").
  const WideString windowsFolder = windows;
  const std::string windowsBelowC(windowsFolder.begin() + 3, windowsFolder.end());
  MakeFolder(windowsBelowC, {"win.txt"});
  const WideString refused[] = {TEXT(""),     TEXT("C:\\"), TEXT("C:"),
                                    TEXT("c:/"),  TEXT("\\"),   TEXT("C:\\Windows\\.."),
                                    windows, system,  windowsFolder + TEXT("\\")};
  for (const WideString& folder : refused)
    EXPECT_FALSE(DeleteOverlayFolder(folder)) << std::string(folder.begin(), folder.end());
  EXPECT_TRUE(std::filesystem::exists(Host("root.txt")));
  EXPECT_TRUE(std::filesystem::exists(Host(windowsBelowC) / "win.txt"));
}

}  // namespace
}  // namespace cardfm_testing
