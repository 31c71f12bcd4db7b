/*
 * Runs a job through the page calls and checks the temporary files that hold its planes: how they
 * are named, when they are created empty and removed, and that a link in a file's place makes the
 * page fail. Each test starts a job and then, as a rule, a page. The helpers ask the job itself
 * for the file names, so they need a started job but not a started page.
 */
#include "job_fixture.h"

#include "panels/panel_files.h"
#include "unique_handle.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace cardfm_testing {
namespace {

// Twelve files: two sets of six planes. File 3 is K1 and file 9, three past the first set, is K2.
constexpr int kPanelFiles = kPlaneSetCount * kPanelPlaneCount;

class PanelFiles : public JobFixture {
 public:
  std::string Name(int k) {
    CHAR name[MAX_PATH];
    EXPECT_TRUE(PanelFileName(Job(), k, name));
    return name;
  }
  bool Exists(int k) { return GetFileAttributesA(Name(k).c_str()) != INVALID_FILE_ATTRIBUTES; }
  // The open shares writing because the job may still hold the file open for it. A failed open
  // gives INVALID_FILE_SIZE, which equals no size expected here.
  DWORD Size(int k) {
    const UniqueFileHandle file(CreateFileA(Name(k).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    return GetFileSize(file.Get(), nullptr);
  }
};

TEST_F(PanelFiles, NamedForTheJobAndTheThreadInTheTempFolder) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(8, 6)));
  CHAR temp[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
  // The program holds the library here, so the module instance is the program's.
  EXPECT_EQ(Job().Instance, GetModuleHandleW(nullptr));
  CHAR instance[16];
  CHAR thread[16];
  // Eight hex digits and the terminator fit in 16 characters; on 64-bit Windows the cast keeps
  // just the low half of the address.
  std::snprintf(instance, sizeof instance, "%08x",
                static_cast<unsigned>(reinterpret_cast<UINT_PTR>(Job().Instance)));
  std::snprintf(thread, sizeof thread, "%08x", static_cast<unsigned>(GetCurrentThreadId()));
  const char* names[kPanelFiles] = {"C1", "M1", "Y1", "K1", "H1", "I1",
                                    "C2", "M2", "Y2", "K2", "H2", "I2"};
  for (int k = 0; k < kPanelFiles; ++k) {
    // GetTempPathA ends its path with a backslash, so no separator is added.
    EXPECT_EQ(Name(k), std::string(temp) + instance + names[k] + thread + ".tmp") << k;
    EXPECT_TRUE(Exists(k)) << k;
  }
}

TEST_F(PanelFiles, EveryPageStartsWithEmptyFiles) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(8, 6)));
  FillPage(0, {0, 3});
  // 8 x 6 pixels at one byte each.
  EXPECT_EQ(Size(3), 48u);
  ZEndPage(0);
  for (int k = 0; k < kPanelFiles; ++k) EXPECT_FALSE(Exists(k)) << k;
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(8, 6)));
  EXPECT_EQ(Size(0), 0u);
  EXPECT_EQ(Size(3), 0u);
}

TEST_F(PanelFiles, LinkAtAPanelFileNameFailsThePage) {
  ASSERT_NO_FATAL_FAILURE(StartJob(MakeDoc()));
  // Another file that a link at the special plane's name points to.
  const std::filesystem::path target = machine_->Root() / "elsewhere";
  { std::ofstream(target) << "keep"; }
  // The link has to be there before ZStartPage, which would otherwise create the file itself.
  if (!MakeSymbolicLink(target, HostPath(Name(4))))
    GTEST_SKIP() << "CreateSymbolicLinkW is not implemented by Wine; Windows makes the link, "
                    "which the page must refuse as it does here";

  const PageSettings page = MakePage(8, 6);
  EXPECT_EQ(ZStartPage(&page), 0);
  EXPECT_EQ(ZGetLastError(), JobErrorNoTempFiles);
  EXPECT_EQ(Job().PageCount, 0);
  for (HANDLE file : Job().PanelFiles) EXPECT_EQ(file, nullptr);
  // Still the four bytes of "keep": the page neither emptied the file nor wrote through the link.
  EXPECT_EQ(std::filesystem::file_size(target), 4u);
}

TEST_F(PanelFiles, EndJobReleasesAHeldPage) {
  DocSettings doc = MakeDoc();
  doc.Duplex = 2;
  doc.UseBack = 2;
  doc.TotalPages = 2;
  ASSERT_NO_FATAL_FAILURE(StartJob(doc));
  ASSERT_NO_FATAL_FAILURE(StartPage(MakePage(8, 6)));
  Fill(1, 3, 1, 6);
  ZEndPage(0);  // held for the even page, which never comes
  EXPECT_TRUE(Exists(9));
  ZEndDoc();
  std::vector<std::string> names;
  // Names are collected before ZEndJob, since Name builds them from the running job.
  for (int k = 0; k < kPanelFiles; ++k) names.push_back(Name(k));
  ZEndJob();
  for (const std::string& name : names)
    EXPECT_EQ(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES) << name;
}

}  // namespace
}  // namespace cardfm_testing
