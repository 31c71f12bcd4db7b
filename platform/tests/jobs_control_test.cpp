/*
 * Checks what the spooler reports about a print job and how a job is deleted, through GetJobW and
 * SetJobW. The fixture adds two printers to a scoped machine, and its helpers cover the repeated
 * steps of opening, starting a document, writing and fetching job data. A job has to be started
 * first, since StartDocPrinterW supplies the id that the job calls take. The tests end their
 * documents and close their printer handles themselves.
 */
#include <windows.h>
#include <winspool.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class JobsControl : public ::testing::Test {
 protected:
  // machine_ is built before SetUp runs, so the printers are added to the test's own machine.
  void SetUp() override {
    winplat::testing::AddPrinter({.name = u"V820", .port = u"USB001", .driver = u"V820 Driver"});
    winplat::testing::AddPrinter({.name = u"Other"});
  }

  static HANDLE Open(const WCHAR* name, DEVMODEW* devMode = nullptr) {
    HANDLE printer = nullptr;
    // The defaults are passed only along with a DEVMODE; otherwise OpenPrinterW gets null.
    PRINTER_DEFAULTSW defaults = {nullptr, devMode, 0};
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, devMode ? &defaults : nullptr));
    return printer;
  }
  // Gives the id of the new job, or 0 when the document can't be started.
  static DWORD StartDoc(HANDLE printer, const WCHAR* name) {
    DOC_INFO_1W info = {const_cast<LPWSTR>(name), nullptr, nullptr};
    return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  }
  static BOOL Write(HANDLE printer, const char* text) {
    DWORD written = 0;
    // The length leaves out the terminating zero, so just the text reaches the job.
    return WritePrinter(printer, const_cast<char*>(text), static_cast<DWORD>(strlen(text)), &written);
  }
  // GetJobW level 2, sized by a first call.
  static std::vector<BYTE> Job2(HANDLE printer, DWORD id) {
    DWORD needed = 0;
    // Without a buffer the call has to fail, and reports the size in needed. An empty result tells
    // the caller that the job could not be read.
    EXPECT_FALSE(GetJobW(printer, id, 2, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetJobW(printer, id, 2, buffer.data(), needed, &needed)) return {};
    // The strings and the DEVMODE that the structure points to lie in this same buffer, so it has
    // to stay alive while they are read.
    return buffer;
  }

  winplat::testing::ScopedMachine machine_;
};

TEST_F(JobsControl, JobInformationNamesItsPrinterDocumentAndDevMode) {
  DEVMODEW devMode = {};
  devMode.dmSize = sizeof devMode;
  devMode.dmDuplex = DMDUP_VERTICAL;
  HANDLE printer = Open(TEXT("V820"), &devMode);
  const DWORD id = StartDoc(printer, TEXT("Front.bmp"));
  ASSERT_NE(id, 0u);
  // One started and ended page is what TotalPages counts as 1 below.
  StartPagePrinter(printer);
  EndPagePrinter(printer);

  const std::vector<BYTE> buffer = Job2(printer, id);
  ASSERT_FALSE(buffer.empty());
  const auto* info = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  EXPECT_EQ(info->JobId, id);
  EXPECT_EQ(std::u16string(info->pPrinterName), u"V820");
  EXPECT_EQ(std::u16string(info->pDocument), u"Front.bmp");
  EXPECT_EQ(std::u16string(info->pDriverName), u"V820 Driver");
  EXPECT_EQ(info->TotalPages, 1u);
  ASSERT_NE(info->pDevMode, nullptr);
  EXPECT_EQ(info->pDevMode->dmDuplex, DMDUP_VERTICAL);

  DWORD needed = 0;
  std::vector<BYTE> small(sizeof(JOB_INFO_1W));
  // Eight bytes can't hold the structure; the failed call still sets needed, which sizes the next
  // try.
  EXPECT_FALSE(GetJobW(printer, id, 1, small.data(), 8, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  small.resize(needed);
  ASSERT_TRUE(GetJobW(printer, id, 1, small.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_1W*>(small.data())->pDocument),
            u"Front.bmp");
  EndDocPrinter(printer);
  ClosePrinter(printer);
}

TEST_F(JobsControl, AJobWithoutDevModeHasNone) {
  HANDLE printer = Open(TEXT("V820"));
  const DWORD id = StartDoc(printer, TEXT("card"));
  const std::vector<BYTE> buffer = Job2(printer, id);
  ASSERT_FALSE(buffer.empty());
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(buffer.data())->pDevMode, nullptr);
  EndDocPrinter(printer);
  ClosePrinter(printer);
}

TEST_F(JobsControl, DeletingAJobInProgressCancelsItsWrites) {
  HANDLE printer = Open(TEXT("V820"));
  const DWORD id = StartDoc(printer, TEXT("card"));
  ASSERT_TRUE(Write(printer, "before"));
  // Level 1 promises a JOB_INFO_1, and null is none, so the call is refused and the job lives on.
  // A bare command goes with level 0.
  EXPECT_FALSE(SetJobW(printer, id, 1, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE));

  // The handle still has its document open after the deletion: writing reports the cancelled job,
  // yet EndDocPrinter succeeds.
  EXPECT_FALSE(Write(printer, "after"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(EndDocPrinter(printer));
  EXPECT_TRUE(winplat::testing::PrinterJobs(u"V820").empty());
  DWORD needed = 0;
  // The id no longer names a job, so reading it and deleting it again both fail.
  EXPECT_FALSE(GetJobW(printer, id, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(printer);
}

TEST_F(JobsControl, AnotherPrintersJobIsNotReached) {
  HANDLE printer = Open(TEXT("V820"));
  HANDLE other = Open(TEXT("Other"));
  const DWORD id = StartDoc(printer, TEXT("card"));
  DWORD needed = 0;
  // A job is looked up through its printer's handle; through another one its id counts as unknown.
  EXPECT_FALSE(GetJobW(other, id, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetJobW(other, id, 0, nullptr, JOB_CONTROL_DELETE));
  // The refused deletion left the job untouched: it takes more data and is still listed once its
  // document has ended.
  EXPECT_TRUE(Write(printer, "kept"));
  EndDocPrinter(printer);
  ASSERT_EQ(winplat::testing::PrinterJobs(u"V820").size(), 1u);
  ClosePrinter(printer);
  ClosePrinter(other);
}

}  // namespace
