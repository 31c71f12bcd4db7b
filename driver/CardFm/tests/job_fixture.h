// A job against a fresh machine with one printer "V820" whose document is started: the tests
// start the format library's job on it, fill the panel files as strip separation does, and
// read back what reached the printer through the stream reader.
#pragma once

#include "format_library.h"
#include "job/job_record.h"
#include "unique_printer.h"

#include <winplat_testing/machine.h>
#include <printer_stream/stream.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <wide_string.h>

namespace cardfm_testing {

// A one-sided YMCK job of one copy on the given printer.
DocSettings MakeDoc(const WideString& printer = TEXT("V820"));
// A page of width x lines dots, every row SourceStride = width apart.
PageSettings MakePage(WORD width, WORD lines);

// The byte of a filled plane at row r, column x (value names the plane).
inline BYTE PlaneByte(BYTE value, DWORD row, DWORD x) {
  return static_cast<BYTE>(value + row * 7 + x);
}

// The packets as short names: "P0", "J", "J end", "T1", "R0", "D Yellow f1", "L", "E".
std::vector<std::string> Describe(const std::vector<sim::stream::Packet>& packets);

// Makes a symbolic link (to a folder when folder is true); false where the system has no such
// call (Wine's CreateSymbolicLinkW is not implemented), any other failure is the test's.
bool MakeSymbolicLink(const std::filesystem::path& target, const std::filesystem::path& link,
                      bool folder = false);

class JobFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // ZStartJob and ZStartDoc with doc on the printer's handle.
  void StartJob(const DocSettings& doc);
  // ZStartPage, which must succeed.
  void StartPage(const PageSettings& page);
  // The calling thread's record.
  CRibbon& Job();

  // Appends rows rows of PlaneByte(value, row, x) to the panel file of (set, plane) and marks
  // the plane used, as strip separation does; RowsWritten is raised to rows.
  void Fill(int set, int plane, BYTE value, DWORD rows);
  // Appends rows (whole plane rows) to the panel file of (set, plane) and marks the plane used.
  void FillBytes(int set, int plane, const std::vector<BYTE>& rows);
  // Every row of the page in the planes listed.
  void FillPage(int set, const std::vector<int>& planes);

  // Where the test reaches a file of the machine's drive C:, given its Windows path.
  std::filesystem::path HostPath(const std::string& windowsPath) const;

  // Everything written to the printer so far, read as a stream.
  std::vector<uint8_t> Output() const;
  sim::stream::Stream Stream() const;
  std::vector<std::string> Sequence() const { return Describe(Stream().packets); }

  std::unique_ptr<winplat::testing::ScopedMachine> machine_;
  UniquePrinterHandle printer_;
};

}  // namespace cardfm_testing
