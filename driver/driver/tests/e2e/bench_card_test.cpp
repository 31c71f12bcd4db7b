// The benchmark's duplex card, printed with the default settings (sharpening, driver-side colour
// matching, strip separation, compression), gives the same stream byte for byte: a change to
// the print path for speed must not change what reaches the printer.
#include <gtest/gtest.h>
#include <printer_stream/stream.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include <cstdint>
#include <cstdio>

#include "duplex_card.h"

namespace {

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ULL;
  return hash;
}

TEST(BenchCardTest, StreamIsUnchanged) {
  winplat::testing::ScopedMachine machine;
  winplat::testing::AddPrinter({});
  std::string error;
  auto core = printer_core::PrinterCore::Load(TEXT("TLV820.dll"), &error);
  ASSERT_NE(core, nullptr) << error;
  const auto result =
      printer_core::Print(*core, bench_card::DuplexCard(), bench_card::DuplexOptions());
  ASSERT_TRUE(result.ok) << result.failedCall;
  const auto jobs = winplat::testing::PrinterJobs(TEXT("V820"));
  ASSERT_EQ(jobs.size(), 1u);
  const std::vector<uint8_t>& data = jobs.back().data;

  // The stream reads back as one card of two sides.
  sim::stream::Stream stream;
  sim::stream::Error readError;
  ASSERT_TRUE(sim::stream::ReadStream(data, stream, readError))
      << readError.offset << ": " << readError.message;
  ASSERT_EQ(stream.cards.size(), 1u);
  EXPECT_EQ(stream.cards[0].sides.size(), 2u);

  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(data)));
  EXPECT_EQ(data.size(), 11185408u);
  EXPECT_STREQ(hash, "b2f9dd9b44407f2d");
}

}  // namespace
