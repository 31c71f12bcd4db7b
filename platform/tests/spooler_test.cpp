/*
 * Exercises the life of a print job and the data kept with a printer, against a simulated machine.
 * The fixture adds one printer, and each test opens its own handle to it. Data flows from
 * StartDocPrinterW through WritePrinter into the job that belongs to that handle, and is then read
 * back with PrinterJobs and PrinterOutput. A document has to be started before the first write.
 * The other tests cover name lookup, stored DEVMODE records and printer data, which needs a handle
 * with administer rights to be changed.
 */
#include <windows.h>
#include <winspool.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using winplat::testing::PrinterJobs;
using winplat::testing::PrinterOutput;

class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    winplat::testing::AddPrinter({.name = u"V820", .port = u"USB001", .driver = u"V820 Driver"});
  }

  // With access 0 no defaults are passed at all, which gives an ordinary user's handle. The caller
  // closes the handle.
  HANDLE Open(ACCESS_MASK access = 0) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    EXPECT_TRUE(
        OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), &printer, access ? &defaults : nullptr));
    return printer;
  }

  // Returns the job's id, or 0 when no document could be started.
  static DWORD StartDoc(HANDLE printer, const WCHAR* name) {
    DOC_INFO_1W info = {const_cast<LPWSTR>(name), nullptr, const_cast<LPWSTR>(TEXT("RAW"))};
    return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  }

  // Reports only success or failure; the number of bytes written is dropped, so tests check the
  // data through PrinterOutput.
  static BOOL Write(HANDLE printer, const std::string& bytes) {
    DWORD written = 0;
    return WritePrinter(printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
  }

  winplat::testing::ScopedMachine machine_;
};

TEST_F(Spooler, OpensByNameWithoutRegardToCase) {
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("v820")), &printer, nullptr));
  EXPECT_TRUE(ClosePrinter(printer));
  // A closed handle is no longer valid, and closing it again is an error and not a silent success.
  EXPECT_FALSE(ClosePrinter(printer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(TEXT("Other")), &printer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  const std::u16string tooLong(300, u'P');
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(tooLong.c_str()), &printer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(Spooler, GetPrinterLevel2AsksForItsSizeFirst) {
  HANDLE printer = Open();
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The strings are placed in the same buffer as the structure, so the size needed is larger than
  // the structure alone.
  ASSERT_GT(needed, sizeof(PRINTER_INFO_2W));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pPrinterName), u"V820");
  EXPECT_EQ(std::u16string(info->pPortName), u"USB001");
  EXPECT_EQ(std::u16string(info->pDriverName), u"V820 Driver");
  EXPECT_EQ(info->pDevMode, nullptr);
  ClosePrinter(printer);
}

// A stored record is handed out only whole: a reader trusts its size fields.
TEST_F(Spooler, AStoredDevModeShorterThanItSaysIsNone) {
  DEVMODEW whole{};
  whole.dmSize = sizeof whole;
  whole.dmDriverExtra = 8;
  std::vector<uint8_t> bytes(sizeof whole + 8, 0);
  std::memcpy(bytes.data(), &whole, sizeof whole);
  // The record claims sizeof(DEVMODEW) + 8 bytes. It is stored whole, one byte short, cut at 60
  // bytes, which is before its dmSize field at offset 68, and empty. Only the first may be handed
  // out.
  struct Case {
    size_t stored;
    bool handedOut;
  } cases[] = {{bytes.size(), true}, {bytes.size() - 1, false}, {60, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    winplat::testing::SetPrinterDevMode(u"V820", {bytes.begin(), bytes.begin() + c.stored});
    HANDLE printer = Open();
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    // The printer query itself succeeds in each case; an incomplete record only leaves pDevMode
    // null.
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
    EXPECT_EQ(dm != nullptr, c.handedOut);
    if (dm) {
      EXPECT_EQ(dm->dmDriverExtra, 8);
    }
    ClosePrinter(printer);
  }
}

TEST_F(Spooler, WritesReachTheJobOfTheHandle) {
  HANDLE printer = Open();
  // The handle has no document yet, so there is no job that could take the bytes.
  EXPECT_FALSE(Write(printer, "early"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));

  ASSERT_NE(StartDoc(printer, TEXT("card 1")), 0u);
  EXPECT_TRUE(StartPagePrinter(printer));
  // The literal is split because a hexadecimal escape takes in as many digits as follow: in one
  // piece, the A would become part of the number.
  EXPECT_TRUE(Write(printer, "\x1b" "A"));
  EXPECT_TRUE(Write(printer, "BC"));
  EXPECT_TRUE(EndPagePrinter(printer));
  EXPECT_TRUE(EndDocPrinter(printer));
  ASSERT_NE(StartDoc(printer, TEXT("card 2")), 0u);
  EXPECT_TRUE(Write(printer, "D"));
  ClosePrinter(printer);  // ends the open document, keeping its data

  auto jobs = PrinterJobs(u"V820");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].document, u"card 1");
  EXPECT_EQ(jobs[0].pages, 1u);
  EXPECT_TRUE(jobs[1].complete);
  // The output joins the data of both jobs in the order they were written, including the D of the
  // document that was ended by closing the handle.
  EXPECT_EQ(PrinterOutput(u"V820"), (std::vector<uint8_t>{0x1b, 'A', 'B', 'C', 'D'}));
}

TEST_F(Spooler, InjectedWriteFaultWritesNothing) {
  // The limit is 4 bytes in total. "abc" brings the count to 3 and passes; "de" would make it 5,
  // so that write fails as a whole, without sending the one byte that would still fit.
  winplat::testing::FailWritePrinter(u"V820", 4);
  HANDLE printer = Open();
  StartDoc(printer, TEXT("doc"));
  EXPECT_TRUE(Write(printer, "abc"));
  EXPECT_FALSE(Write(printer, "de"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_TRUE(AbortPrinter(printer));
  // Aborting removes the job together with the 3 bytes it had already accepted.
  EXPECT_TRUE(PrinterJobs(u"V820").empty());
  ClosePrinter(printer);
}

TEST_F(Spooler, PrinterDataNeedsAdministerRights) {
  HANDLE user = Open();
  BYTE value[] = {1, 2, 3};
  EXPECT_EQ(SetPrinterDataExW(user, TEXT("CE_Data\\doc"), TEXT("v"), 3, value, 3),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(user);

  HANDLE admin = Open(PRINTER_ACCESS_ADMINISTER);
  ASSERT_EQ(SetPrinterDataExW(admin, TEXT("CE_Data\\doc"), TEXT("v"), 3, value, 3), 0u);
  DWORD type = 0, needed = 0;
  BYTE small[2];
  // Two bytes cannot hold the 3-byte value. The call fails but still reports the size needed, so a
  // caller can retry.
  EXPECT_EQ(GetPrinterDataExW(admin, TEXT("CE_Data\\doc"), TEXT("v"), &type, small, 2, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 3u);
  BYTE back[3] = {};
  EXPECT_EQ(GetPrinterDataExW(admin, TEXT("ce_data\\DOC"), TEXT("v"), &type, back, 3, &needed), 0u);
  EXPECT_EQ(type, 3u);
  EXPECT_EQ(back[2], 3);

  // Deleting the parent key takes the subkey `doc` and its value along, so the value cannot be
  // read afterwards.
  EXPECT_EQ(DeletePrinterKeyW(admin, TEXT("CE_Data")), 0u);
  EXPECT_EQ(GetPrinterDataExW(admin, TEXT("CE_Data\\doc"), TEXT("v"), &type, back, 3, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(DeletePrinterKeyW(admin, TEXT("CE_Data")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(admin);
}

// Dots and slashes in key and value names are just characters of the name. The value is found
// again under the same names, and deleting the key ".." must not reach the printer that holds the
// data.
TEST_F(Spooler, KeyNamesCannotLeaveThePrinterData) {
  HANDLE admin = Open(PRINTER_ACCESS_ADMINISTER);
  BYTE value[] = {7};
  ASSERT_EQ(SetPrinterDataExW(admin, TEXT("..\\..\\x"), TEXT("../y"), 3, value, 1), 0u);
  BYTE back = 0;
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataExW(admin, TEXT("..\\..\\x"), TEXT("../y"), &type, &back, 1, &needed), 0u);
  EXPECT_EQ(back, 7);
  EXPECT_EQ(DeletePrinterKeyW(admin, TEXT("..")), 0u);
  HANDLE again = nullptr;
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), &again,
                           nullptr));  // the printer itself is still there
  ClosePrinter(again);
  ClosePrinter(admin);
}

}  // namespace
