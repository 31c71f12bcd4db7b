// TLV820FM.dll as its callers see it: loaded by name, bound by name.
#include "format_library.h"

#include <printer_stream/stream.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct FormatLibrary {
  HMODULE module = nullptr;
  PFN_ZStartJob startJob = nullptr;
  PFN_ZStartDoc startDoc = nullptr;
  PFN_ZStartPage startPage = nullptr;
  PFN_ZOutputStrip outputStrip = nullptr;
  PFN_ZEndPage endPage = nullptr;
  PFN_ZEndDoc endDoc = nullptr;
  PFN_ZEndJob endJob = nullptr;
  PFN_ZAbortJob abortJob = nullptr;
  PFN_ZGetLastError getLastError = nullptr;
  PFN_UnsharpMaskImg unsharpMaskImg = nullptr;
};

template <typename T>
void Bind(HMODULE module, const char* name, T& entry) {
  entry = reinterpret_cast<T>(GetProcAddress(module, name));
  EXPECT_NE(entry, nullptr) << name;
}

class FormatDll : public ::testing::Test {
 protected:
  void SetUp() override {
    winplat::testing::AddPrinter({});
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), &printer_, nullptr));
    DOC_INFO_1W info = {
        .pDocName = const_cast<LPWSTR>(TEXT("Card")), .pOutputFile = nullptr, .pDatatype = nullptr};
    ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    fm_.module = LoadLibraryW(TEXT("TLV820FM.dll"));
    ASSERT_NE(fm_.module, nullptr) << GetLastError();
    Bind(fm_.module, "ZStartJob", fm_.startJob);
    Bind(fm_.module, "ZStartDoc", fm_.startDoc);
    Bind(fm_.module, "ZStartPage", fm_.startPage);
    Bind(fm_.module, "ZOutputStrip", fm_.outputStrip);
    Bind(fm_.module, "ZEndPage", fm_.endPage);
    Bind(fm_.module, "ZEndDoc", fm_.endDoc);
    Bind(fm_.module, "ZEndJob", fm_.endJob);
    Bind(fm_.module, "ZAbortJob", fm_.abortJob);
    Bind(fm_.module, "ZGetLastError", fm_.getLastError);
    Bind(fm_.module, "UnsharpMaskImg", fm_.unsharpMaskImg);
  }
  void TearDown() override {
    if (fm_.module) FreeLibrary(fm_.module);
    ClosePrinter(printer_);
  }

  DocSettings Doc() {
    DocSettings doc = {};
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
  HANDLE printer_ = nullptr;
  FormatLibrary fm_;
};

TEST_F(FormatDll, RunsAJobThroughItsExports) {
  ASSERT_TRUE(fm_.startJob && fm_.startDoc && fm_.startPage && fm_.outputStrip && fm_.endPage &&
              fm_.endDoc && fm_.endJob && fm_.abortJob && fm_.getLastError);
  const DocSettings doc = Doc();
  const PageSettings page = Page();
  EXPECT_EQ(fm_.startJob(), 1);
  EXPECT_EQ(fm_.startDoc(&doc, printer_, nullptr), 0);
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
  ASSERT_TRUE(EndDocPrinter(printer_));

  sim::stream::Stream stream;
  sim::stream::Error error;
  ASSERT_TRUE(sim::stream::ReadStream(winplat::testing::PrinterOutput(TEXT("V820")), stream, error))
      << error.message;
  ASSERT_EQ(stream.cards.size(), 1u);
  EXPECT_TRUE(stream.cards[0].ejected);
  EXPECT_EQ(stream.packets.back().command, sim::stream::Command::kJobParameters);
}

TEST_F(FormatDll, CarriesTheScreenResources) {
  EXPECT_NE(FindResourceW(fm_.module, MAKEINTRESOURCEW(1008), TEXT("DAT")), nullptr);
  EXPECT_NE(FindResourceW(fm_.module, MAKEINTRESOURCEW(1074), TEXT("DAT")), nullptr);
}

TEST_F(FormatDll, UnloadReleasesTheJobOfTheUnloadingThread) {
  const DocSettings doc = Doc();
  const PageSettings page = Page();
  fm_.startJob();
  fm_.startDoc(&doc, printer_, nullptr);
  ASSERT_EQ(fm_.startPage(&page), 1);
  CHAR temp[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
  CHAR name[MAX_PATH + 32];
  std::snprintf(name, sizeof name, "%s%08xK1%08x.tmp", temp,
                static_cast<unsigned>(reinterpret_cast<UINT_PTR>(fm_.module)),
                static_cast<unsigned>(GetCurrentThreadId()));
  ASSERT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES) << name;

  ASSERT_TRUE(FreeLibrary(fm_.module));
  fm_.module = nullptr;
  EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
