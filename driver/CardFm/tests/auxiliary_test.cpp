#include "auxiliary/lab_converter.h"
#include "auxiliary/plane_file_writer.h"

#include <winplat_testing/machine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

struct RunLengthCase {
  const char* name;
  Bytes input;
  Bytes encoded;
};

TEST(RunLength, PacksRunsAndLiterals) {
  const RunLengthCase cases[] = {
      {"ten equal bytes", Bytes(10, 7), {0x89, 7}},
      {"three literals", {1, 2, 3}, {0x02, 1, 2, 3}},
      {"one byte", {9}, {0x00, 9}},
      {"nothing", {}, {}},
      {"literals then a run", {1, 2, 5, 5, 5}, {0x01, 1, 2, 0x82, 5}},
      {"a run of 128 at most", Bytes(130, 4), {0xFF, 4, 0x81, 4}},
  };
  for (const RunLengthCase& c : cases) EXPECT_EQ(EncodeRunLength(c.input), c.encoded) << c.name;

  // 200 bytes without a repeat: literal packets of at most 128.
  Bytes distinct(200);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<BYTE>(i);
  const Bytes packed = EncodeRunLength(distinct);
  ASSERT_EQ(packed.size(), 202u);
  EXPECT_EQ(packed[0], 127);
  EXPECT_EQ(packed[129], 71);
}

class PlaneFile : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = CreateFileW(u"C:\\plane.raw", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        0, nullptr);
    ASSERT_NE(file_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override { CloseHandle(file_); }

  Bytes Contents() {
    Bytes bytes(GetFileSize(file_, nullptr));
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    DWORD got = 0;
    ReadFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    return bytes;
  }
  static DWORD U32Be(const Bytes& b, size_t at) {
    return DWORD{b[at]} << 24 | DWORD{b[at + 1]} << 16 | DWORD{b[at + 2]} << 8 | b[at + 3];
  }

  winplat::testing::ScopedMachine machine_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_F(PlaneFile, HeaderCountsTheDataWrittenAfterIt) {
  Bytes data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
  PlaneFileWriter writer(file_, 1324, 2112, 1);
  writer.Write(std::span(data).first(60));
  writer.Write(std::span(data).subspan(60));
  EXPECT_EQ(writer.Close(), 136u);
  EXPECT_EQ(writer.Close(), 0u);

  const Bytes file = Contents();
  ASSERT_EQ(file.size(), 136u);
  const DWORD header[] = {36, 136, 1, 1324, 2112, 0x47524159 /* GRAY */, 1, 1, 4};
  for (size_t i = 0; i < std::size(header); ++i) EXPECT_EQ(U32Be(file, 4 * i), header[i]) << i;
  EXPECT_EQ(Bytes(file.begin() + 36, file.end()), data);
}

TEST_F(PlaneFile, WriterAfterOtherContentAndLargeWrites) {
  DWORD done = 0;
  WriteFile(file_, "lead", 4, &done, nullptr);
  Bytes big(10000, 0xAB);
  {
    PlaneFileWriter writer(file_, 2, 3, 4);
    writer.Write(Bytes(4000, 1));
    writer.Write(big);  // past the buffer: goes out directly, after what was buffered
    writer.Write(Bytes(5, 2));
  }  // closed by its destructor
  const Bytes file = Contents();
  ASSERT_EQ(file.size(), 4 + 36 + 14005u);
  EXPECT_EQ(U32Be(file, 4 + 4), 36 + 14005u);
  EXPECT_EQ(file[4 + 36 + 3999], 1);
  EXPECT_EQ(file[4 + 36 + 4000], 0xAB);
  EXPECT_EQ(file.back(), 2);
  EXPECT_EQ(SetFilePointer(file_, 0, nullptr, FILE_CURRENT), file.size());
}

TEST(LabConverter, GreyLevelsAndRoundTrip) {
  LabConverter lab;
  EXPECT_EQ(lab.GreyLevel({0, 0, 0}), 0);
  EXPECT_EQ(lab.GreyLevel({255, 255, 255}), 255);
  EXPECT_EQ(lab.GreyLevel({1, 1, 1}), 1);  // L* 0.27 -> 0.69 + 0.55, truncated
  EXPECT_LT(lab.GreyLevel({0, 0, 255}), lab.GreyLevel({255, 0, 0}));
  EXPECT_LT(lab.GreyLevel({255, 0, 0}), lab.GreyLevel({0, 255, 0}));

  const LabColor white = lab.ToLab({255, 255, 255});
  EXPECT_NEAR(white.L, 100, 0.01);
  EXPECT_NEAR(white.a, 0, 0.05);
  EXPECT_NEAR(white.b, 0, 0.05);
  for (RgbColor rgb : {RgbColor{200, 30, 90}, RgbColor{10, 250, 128}, RgbColor{128, 128, 128}}) {
    const RgbColor back = lab.ToRgb(lab.ToLab(rgb));
    EXPECT_NEAR(back.red, rgb.red, 1);
    EXPECT_NEAR(back.green, rgb.green, 1);
    EXPECT_NEAR(back.blue, rgb.blue, 1);
  }
}

}  // namespace
