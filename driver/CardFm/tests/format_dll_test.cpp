// TLV820FM.dll as its callers see it: loaded by name, bound by name.
#include "two_sided_job.h"

#include <printer_stream/stream.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include <winspool.h>

#include "unique_handle.h"
#include "unique_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Each test starts with an opened "V820" printer, a started document on it and the library loaded
// and bound. Members are destroyed in reverse order of declaration: the bound calls, then the
// module, then the printer handle, and the machine last. Keep that order when adding a member,
// because the library may still hold the printer handle it was given in startDoc.
class FormatDll : public ::testing::Test {
 protected:
  // The steps depend on each other: the handle needs the printer, the document needs the handle,
  // and Bind needs a loaded module. A failed ASSERT here makes GoogleTest skip the test body.
  void SetUp() override {
    winplat::testing::AddPrinter({});
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer_.Put(), nullptr));
    DOC_INFO_1W info = {
        .pDocName = const_cast<LPWSTR>(TEXT("Card")), .pOutputFile = nullptr, .pDatatype = nullptr};
    ASSERT_NE(StartDocPrinterW(printer_.Get(), 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    module_.Reset(LoadLibraryW(TEXT("TLV820FM.dll")));
    ASSERT_TRUE(module_) << GetLastError();
    ASSERT_TRUE(fm_.Bind(module_.Get()));
  }

  DocSettings Doc() {
    DocSettings doc = {};
    // sizeof of the literal counts its terminating null too, so the whole string is copied with
    // its end.
    std::memcpy(doc.DocumentName, TEXT("Card"), sizeof TEXT("Card"));
    std::memcpy(doc.PrinterName, TEXT("V820"), sizeof TEXT("V820"));
    doc.Copies = 1;
    doc.TotalPages = 1;
    doc.Resolution = 600;
    return doc;
  }
  PageSettings Page() {
    PageSettings page = {};
    page.ImageWidth = page.LineWidth = page.SourceStride = kWidth;
    page.ImageHeight = page.LineCount = kLines;
    page.Orientation = 1;
    return page;
  }

  static constexpr WORD kWidth = 16;
  static constexpr WORD kLines = 8;
  winplat::testing::ScopedMachine machine_;
  UniquePrinterHandle printer_;
  UniqueModule module_;  // unloaded before the printer closes
  FormatCalls fm_;
};

TEST_F(FormatDll, RunsAJobThroughItsExports) {
  const DocSettings doc = Doc();
  const PageSettings page = Page();
  // Success has two forms in this interface: startJob, startPage and endJob give 1, startDoc and
  // endDoc give 0, and endPage gives a positive number.
  EXPECT_EQ(fm_.startJob(), 1);
  EXPECT_EQ(fm_.startDoc(&doc, printer_.Get(), nullptr), 0);
  EXPECT_EQ(fm_.startPage(&page), 1);
  // A white page: no panel carries ink, whatever the separation makes of it.
  std::vector<BYTE> rows(size_t{kWidth} * kLines * 3, 0xFF);
  std::vector<BYTE> objects(size_t{kWidth} * kLines, 0xF0);
  fm_.outputStrip(rows.data(), 0, kLines, objects.data(), nullptr);
  EXPECT_GT(fm_.endPage(1), 0);
  EXPECT_EQ(fm_.endDoc(), 0);
  EXPECT_EQ(fm_.endJob(), 1);
  EXPECT_EQ(fm_.getLastError(), 0);
  // Windows' spooler hands a document to its port when the document ends.
  ASSERT_TRUE(EndDocPrinter(printer_.Get()));

  sim::stream::Stream stream;
  sim::stream::Error error;
  ASSERT_TRUE(sim::stream::ReadStream(winplat::testing::PrinterOutput(TEXT("V820")), stream, error))
      << error.message;
  ASSERT_EQ(stream.cards.size(), 1u);
  EXPECT_TRUE(stream.cards[0].ejected);
  EXPECT_EQ(stream.packets.back().command, sim::stream::Command::kJobParameters);
}

TEST_F(FormatDll, CarriesTheScreenResources) {
  EXPECT_NE(FindResourceW(module_.Get(), MAKEINTRESOURCEW(1008), TEXT("DAT")), nullptr);
  EXPECT_NE(FindResourceW(module_.Get(), MAKEINTRESOURCEW(1074), TEXT("DAT")), nullptr);
}

TEST_F(FormatDll, UnloadReleasesTheJobOfTheUnloadingThread) {
  const DocSettings doc = Doc();
  const PageSettings page = Page();
  fm_.startJob();
  fm_.startDoc(&doc, printer_.Get(), nullptr);
  ASSERT_EQ(fm_.startPage(&page), 1);
  CHAR temp[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
  CHAR name[MAX_PATH + 32];
  // The name joins the temp folder, the module handle, "K1" and the thread id, both numbers as
  // eight hex digits. Module 10000000 on thread 1a4 gives "10000000K1000001a4.tmp". On 64-bit only
  // the low 32 bits of the handle enter the name.
  std::snprintf(name, sizeof name, "%s%08xK1%08x.tmp", temp,
                static_cast<unsigned>(reinterpret_cast<UINT_PTR>(module_.Get())),
                static_cast<unsigned>(GetCurrentThreadId()));
  // The file has to be there before the unload, or its absence afterwards would prove nothing.
  ASSERT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES) << name;

  // Release gives up ownership, so the fixture's destructor does not free the module a second
  // time. The pointers in fm_ are dead from here on.
  ASSERT_TRUE(FreeLibrary(module_.Release()));
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
