#include "job_fixture.h"

#include "docdata/document_data.h"

#include <winspool.h>

#include <filesystem>
#include <fstream>

namespace cardfm_testing {
namespace {

constexpr DWORD kStringValue = 1;  // REG_SZ

class DocumentData : public JobFixture {
 public:
  void SetUp() override {
    JobFixture::SetUp();
    admin_ = OpenPrinterToManage(u"V820");
    ASSERT_NE(admin_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    ClosePrinter(admin_);
    JobFixture::TearDown();
  }

  void SetValue(const std::u16string& key, const std::u16string& value, const std::u16string& text,
                bool terminated = true) {
    const DWORD bytes = static_cast<DWORD>((text.size() + (terminated ? 1 : 0)) * sizeof(WCHAR));
    ASSERT_EQ(
        SetPrinterDataExW(admin_, key.c_str(), value.c_str(), kStringValue,
                          reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())), bytes),
        ERROR_SUCCESS);
  }
  bool HasValue(const std::u16string& key, const std::u16string& value) {
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataExW(admin_, key.c_str(), value.c_str(), &type, nullptr, 0, &needed) ==
           ERROR_MORE_DATA;
  }

  // A folder below C:\ with files, as Windows and host paths.
  std::u16string MakeFolder(const std::string& name, std::initializer_list<const char*> files) {
    std::filesystem::path host = Host(name);
    std::filesystem::create_directories(host);
    for (const char* file : files) {
      std::filesystem::create_directories((host / file).parent_path());
      std::ofstream(host / file) << "x";
    }
    std::u16string windows = u"C:\\";
    for (char c : name) windows += c == '/' ? u'\\' : static_cast<char16_t>(c);
    return windows;
  }
  std::filesystem::path Host(const std::string& name) { return machine_->Root() / "c" / name; }

  // ZEndDoc of a job on a document of that name.
  void EndDocument(const std::u16string& name) {
    DocSettings doc = MakeDoc();
    std::fill(std::begin(doc.DocumentName), std::end(doc.DocumentName), 0);
    std::copy(name.begin(), name.end(), doc.DocumentName);
    StartJob(doc);
    ZEndDoc();
    ZEndJob();
  }

  HANDLE admin_ = nullptr;
};

TEST_F(DocumentData, PageImagePathIsTheDocumentsPageValue) {
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"3_H_1", u"C:\\images\\seal.bmp"));
  ASSERT_NO_FATAL_FAILURE(
      SetValue(u"CE_Data\\Badge", u"2_S_1", u"C:\\cut", false));  // data without its NUL
  std::u16string path;
  EXPECT_TRUE(GetPanelImagePath(printer_, u"Badge", path, 3, u"H_1"));
  EXPECT_EQ(path, u"C:\\images\\seal.bmp");
  EXPECT_TRUE(GetPanelImagePath(printer_, u"Badge", path, 2, u"S_1"));
  EXPECT_EQ(path, u"C:\\cut");
  EXPECT_FALSE(GetPanelImagePath(printer_, u"Badge", path, 1, u"H_1"));
  EXPECT_FALSE(GetPanelImagePath(printer_, u"Other", path, 3, u"H_1"));
  EXPECT_FALSE(GetPanelImagePath(INVALID_HANDLE_VALUE, u"Badge", path, 3, u"H_1"));
}

TEST_F(DocumentData, OnePageValueCanBeDeleted) {
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"3_H_1", u"a"));
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"3_I_1", u"b"));
  EXPECT_TRUE(DeletePanelImageValue(u"V820", u"Badge", 3, u"H_1"));
  EXPECT_FALSE(HasValue(u"CE_Data\\Badge", u"3_H_1"));
  EXPECT_TRUE(HasValue(u"CE_Data\\Badge", u"3_I_1"));
  EXPECT_FALSE(DeletePanelImageValue(u"V820", u"Badge", 3, u"H_1"));
}

TEST_F(DocumentData, EndDocRemovesTheKeyAndAFolderOfFiles) {
  const std::u16string folder = MakeFolder("overlay", {"1.bmp", "2.bmp"});
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"Overlayer_Dir", folder));
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"1_H_1", folder + u"\\1.bmp"));
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Other", u"1_H_1", u"kept"));
  EndDocument(u"Badge");
  EXPECT_FALSE(HasValue(u"CE_Data\\Badge", u"1_H_1"));
  EXPECT_FALSE(std::filesystem::exists(Host("overlay")));
  EXPECT_TRUE(HasValue(u"CE_Data\\Other", u"1_H_1"));
}

TEST_F(DocumentData, SubFoldersAreEmptiedAndKept) {
  const std::u16string folder = MakeFolder("overlay", {"1.bmp", "sub/2.bmp", "sub/deeper/3.bmp"});
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"Overlayer_Dir", folder));
  EndDocument(u"Badge");
  EXPECT_TRUE(std::filesystem::is_empty(Host("overlay/sub/deeper")));
  EXPECT_FALSE(std::filesystem::exists(Host("overlay/1.bmp")));
  EXPECT_FALSE(std::filesystem::exists(Host("overlay/sub/2.bmp")));
}

TEST_F(DocumentData, WithoutAFolderValueOnlyTheKeyGoes) {
  MakeFolder("overlay", {"1.bmp"});
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"1_H_1", u"C:\\overlay\\1.bmp"));
  EndDocument(u"Badge");
  EXPECT_FALSE(HasValue(u"CE_Data\\Badge", u"1_H_1"));
  EXPECT_TRUE(std::filesystem::exists(Host("overlay/1.bmp")));
}

TEST_F(DocumentData, DocumentWithoutANameRemovesNothing) {
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"1_H_1", u"kept"));
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data", u"Overlayer_Dir", MakeFolder("overlay", {"1.bmp"})));
  for (const char16_t* name : {u"", u"\\", u"\\\\"}) EndDocument(name);
  EXPECT_TRUE(HasValue(u"CE_Data\\Badge", u"1_H_1"));
  EXPECT_TRUE(std::filesystem::exists(Host("overlay/1.bmp")));
}

TEST_F(DocumentData, LinksInTheFolderAreNotFollowed) {
  MakeFolder("outside", {"keep.bmp"});
  const std::u16string folder = MakeFolder("overlay", {"1.bmp"});
  std::filesystem::create_directory_symlink(Host("outside"), Host("overlay/folder-link"));
  std::filesystem::create_symlink(Host("outside/keep.bmp"), Host("overlay/file-link"));
  ASSERT_NO_FATAL_FAILURE(SetValue(u"CE_Data\\Badge", u"Overlayer_Dir", folder));
  EndDocument(u"Badge");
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
  const std::u16string windowsFolder = windows;
  const std::string windowsBelowC(windowsFolder.begin() + 3, windowsFolder.end());
  MakeFolder(windowsBelowC, {"win.txt"});
  const std::u16string refused[] = {u"",     u"C:\\", u"C:",
                                    u"c:/",  u"\\",   u"C:\\Windows\\..",
                                    windows, system,  windowsFolder + u"\\"};
  for (const std::u16string& folder : refused)
    EXPECT_FALSE(DeleteOverlayFolder(folder)) << std::string(folder.begin(), folder.end());
  EXPECT_TRUE(std::filesystem::exists(Host("root.txt")));
  EXPECT_TRUE(std::filesystem::exists(Host(windowsBelowC) / "win.txt"));
}

}  // namespace
}  // namespace cardfm_testing
