// TLV820FM.dll as the rendering plug-in uses it on Windows: loaded by name, a two-sided job in
// two copies through its ten calls to a printer on a file port. The port's bytes, read by the
// stream reader, are the stream the same job makes on the stand-in (REFERENCE_STREAM).
#include "two_sided_job.h"

#include <printer_stream/stream.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include "unique_handle.h"
#include "unique_printer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> FileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(FormatEndToEnd, TwoSidedCopiesMakeTheStandInsStream) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({});
  UniquePrinterHandle printer;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer.Put(), nullptr));
  DOC_INFO_1W info = {.pDocName = const_cast<LPWSTR>(TEXT("Card")), .pOutputFile = nullptr,
                      .pDatatype = nullptr};
  ASSERT_NE(StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  UniqueModule module(LoadLibraryW(TEXT("TLV820FM.dll")));
  ASSERT_TRUE(module) << GetLastError();
  FormatCalls fm;
  ASSERT_TRUE(fm.Bind(module.Get()));
  EXPECT_EQ(RunTwoSidedJob(fm, printer.Get(), TEXT("V820")), 0);
  // The spooler hands the job to its port when the document ends, as on Windows.
  EXPECT_TRUE(EndDocPrinter(printer.Get()));
  printer.Reset();
  module.Reset();

  const std::vector<uint8_t> ours = winplat::testing::PrinterOutput(TEXT("V820"));
  const std::vector<uint8_t> reference = FileBytes(REFERENCE_STREAM);
  ASSERT_FALSE(reference.empty()) << REFERENCE_STREAM;
  sim::stream::Stream stream;
  sim::stream::Stream expected;
  sim::stream::Error error;
  ASSERT_TRUE(sim::stream::ReadStream(ours, stream, error)) << error.message;
  ASSERT_TRUE(sim::stream::ReadStream(reference, expected, error)) << error.message;
  ASSERT_FALSE(expected.cards.empty());
  ASSERT_EQ(stream.cards.size(), expected.cards.size());
  for (size_t c = 0; c < expected.cards.size(); ++c) {
    ASSERT_EQ(stream.cards[c].sides.size(), expected.cards[c].sides.size()) << "card " << c;
    for (size_t s = 0; s < expected.cards[c].sides.size(); ++s) {
      const auto& side = stream.cards[c].sides[s];
      const auto& want = expected.cards[c].sides[s];
      ASSERT_EQ(side.panels.size(), want.panels.size()) << "card " << c << " side " << s;
      for (size_t p = 0; p < want.panels.size(); ++p) {
        EXPECT_EQ(side.panels[p].header.name, want.panels[p].header.name);
        EXPECT_EQ(side.panels[p].plane, want.panels[p].plane)
            << "card " << c << " side " << s << " panel " << want.panels[p].header.name;
      }
    }
  }
  EXPECT_EQ(ours, reference);
}

}  // namespace
