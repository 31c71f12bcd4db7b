/*
 * Builds the settings and the environment for tests that run a format job and look at the bytes
 * that reach the printer. SetUp opens the printer and starts its document, StartJob and StartPage
 * begin the library's job on that handle, and the Fill methods write plane rows straight into the
 * job's panel files. Output reads back the printer's bytes, Stream parses them into packets, and
 * Describe turns packets into short names that tests can compare. The job record is looked up by
 * the calling thread's id, so a job has to be started, filled and ended on the same thread.
 */
#include "job_fixture.h"

#include "job/job_map.h"

#include <winplat_testing/spooler.h>

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <wide_string.h>

namespace cardfm_testing {

using sim::stream::Command;

DocSettings MakeDoc(const WideString& printer) {
  DocSettings doc = {};
  std::memcpy(doc.DocumentName, TEXT("Card"), sizeof TEXT("Card"));
  // Copies no terminator: the zeroed struct supplies it. The name must therefore be shorter than
  // the PrinterName array.
  std::copy(printer.begin(), printer.end(), doc.PrinterName);
  doc.Copies = 1;
  doc.TotalPages = 1;
  doc.Resolution = 600;
  return doc;
}

PageSettings MakePage(WORD width, WORD lines) {
  PageSettings page = {};
  page.ImageWidth = page.LineWidth = page.SourceStride = width;
  page.ImageHeight = page.LineCount = lines;
  page.Orientation = 1;
  return page;
}

namespace {

std::string Named(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

}  // namespace

// Keeps the order of the packets, one name for each command listed here. There is no default
// branch, so a command without a case adds no name.
std::vector<std::string> Describe(const std::vector<sim::stream::Packet>& packets) {
  std::vector<std::string> names;
  for (const sim::stream::Packet& p : packets) {
    switch (p.command) {
      case Command::kSideStart:
        names.push_back(Named("P", p.flag));
        break;
      case Command::kJobParameters:
        // Byte 5 of the body tells the closing packet, where it is 1, from the opening one. The
        // body must have at least six bytes.
        names.push_back(p.body[5] == 1 ? "J end" : "J");
        break;
      case Command::kTransfer:
        names.push_back(Named("T", p.parameter));
        break;
      case Command::kRetransfer:
        names.push_back(Named("R", p.parameter));
        break;
      case Command::kPanelData: {
        sim::stream::Panel panel;
        sim::stream::Error error;
        // A panel that cannot be read becomes "D?", so it shows up as a mismatch in the compared
        // sequence.
        names.push_back(sim::stream::ReadPanel(p, panel, error)
                            ? Named(("D " + panel.header.name + " f").c_str(), panel.header.face)
                            : "D?");
        break;
      }
      case Command::kLaminator:
        names.push_back("L");
        break;
      case Command::kEndOfPage:
        names.push_back("E");
        break;
      case Command::kPacketI:
      case Command::kPacketS:
      case Command::kAreaC:
      case Command::kAreaM:
      case Command::kPacketN:
        // The command's own code is the character shown.
        names.push_back(std::string(1, static_cast<char>(p.command)));
        break;
    }
  }
  return names;
}

bool MakeSymbolicLink(const std::filesystem::path& target, const std::filesystem::path& link,
                      bool folder) {
  // With an error_code the calls report failure through it instead of throwing.
  std::error_code error;
  if (folder)
    std::filesystem::create_directory_symlink(target, link, error);
  else
    std::filesystem::create_symlink(target, link, error);
  // The only failure returned to the caller. Any other is recorded as a test failure, and the
  // function still returns true.
  if (error == std::errc::function_not_supported) return false;
  EXPECT_FALSE(error) << error.message() << ": " << link;
  return true;
}

// Off Windows, "C:\Temp\a.bmp" becomes Root()/c/Temp/a.bmp. The path must be absolute and on drive
// C:, since the first three characters are cut off without a check.
std::filesystem::path JobFixture::HostPath(const std::string& windowsPath) const {
#ifdef _WIN32
  // The test runs on that machine.
  return windowsPath;
#else
  // The stand-in's drive C: is the folder c of the machine's root.
  std::string rest = windowsPath.substr(3);  // after "C:\"
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return machine_->Root() / "c" / rest;
#endif
}

void JobFixture::SetUp() {
  machine_ = std::make_unique<winplat::testing::ScopedMachine>();
  winplat::testing::AddPrinter({});
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer_.Put(), nullptr));
  DOC_INFO_1W info = {.pDocName = const_cast<LPWSTR>(TEXT("Card")),
                      .pOutputFile = nullptr,
                      .pDatatype = const_cast<LPWSTR>(TEXT("RAW"))};
  ASSERT_NE(StartDocPrinterW(printer_.Get(), 1, reinterpret_cast<LPBYTE>(&info)), 0u);
}

// Runs after a failed test too. The job ends first, while its printer handle is still open, then
// the handle closes, and the machine goes last.
void JobFixture::TearDown() {
  // A test that fails half-way leaves no job behind for the next one on this thread.
  if (ProcessJobMap().Find(GetCurrentThreadId())) ZEndJob();
  printer_.Reset();
  machine_.reset();
}

// ZStartJob reports success with 1, ZStartDoc with 0. A failed ASSERT leaves only this helper, and
// the calling test continues.
void JobFixture::StartJob(const DocSettings& doc) {
  ASSERT_EQ(ZStartJob(), 1);
  ASSERT_EQ(ZStartDoc(&doc, printer_.Get(), nullptr), 0);
  ASSERT_EQ(ZGetLastError(), 0);
}

void JobFixture::StartPage(const PageSettings& page) {
  ASSERT_EQ(ZStartPage(&page), 1) << "last error " << ZGetLastError();
}

CRibbon& JobFixture::Job() {
  CRibbon* job = ProcessJobMap().Find(GetCurrentThreadId());
  EXPECT_NE(job, nullptr);
  return *job;
}

// Each byte depends on value, row and column, so swapped rows or shifted columns are noticed. With
// value 40, row 1 column 2 holds 40 + 7 + 2 = 49.
void JobFixture::Fill(int set, int plane, BYTE value, DWORD rows) {
  const DWORD width = Job().PlaneRowBytes;
  std::vector<BYTE> bytes(size_t{rows} * width);
  for (DWORD r = 0; r < rows; ++r)
    for (DWORD x = 0; x < width; ++x) bytes[size_t{r} * width + x] = PlaneByte(value, r, x);
  FillBytes(set, plane, bytes);
}

// Each set has kPanelPlaneCount files in a row, so set 1 starts at that index. Writing continues
// at the file's current position, which makes repeated calls append.
void JobFixture::FillBytes(int set, int plane, const std::vector<BYTE>& rows) {
  CRibbon& job = Job();
  DWORD written = 0;
  if (!WriteFile(job.PanelFiles[kPanelPlaneCount * set + plane], rows.data(),
                 static_cast<DWORD>(rows.size()), &written, nullptr)) {
    ADD_FAILURE() << "the panel file of set " << set << " plane " << plane << " takes no rows";
    return;
  }
  job.PlaneUsed[set][plane] = 1;
  job.SideHasData[set] = 1;
  // Takes the largest count of any one call, not a sum: planes filled with 8 and then 5 rows leave
  // 8.
  job.RowsWritten = std::max<DWORD>(job.RowsWritten, written / job.PlaneRowBytes);
}

// The factor 40 gives the planes different bytes, 40 for plane 1 and 80 for plane 2 at the first
// dot, so mixed-up planes show in the output.
void JobFixture::FillPage(int set, const std::vector<int>& planes) {
  for (int plane : planes) Fill(set, plane, static_cast<BYTE>(plane * 40), Job().LineCount);
}

std::vector<uint8_t> JobFixture::Output() const {
  return winplat::testing::PrinterOutput(TEXT("V820"));
}

sim::stream::Stream JobFixture::Stream() const {
  sim::stream::Stream stream;
  sim::stream::Error error;
  // A parse error fails the test without stopping it, and the stream is returned as far as it was
  // filled.
  EXPECT_TRUE(sim::stream::ReadStream(Output(), stream, error))
      << error.message << " at " << error.offset;
  return stream;
}

}  // namespace cardfm_testing
