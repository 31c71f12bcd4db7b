// The hand-over of collected pages: the order of the format library's calls, the end of the
// document after a failed page, and the sharpening of a page.
#include <cstring>

#include "device_fixture.h"
#include "format_recorder.h"
#include "page_output.h"
#include <wide_string.h>

namespace {

using Calls = std::vector<std::string>;

// Runs ProcessCollectedPage and SharpenCollectedPage on a page gathered beforehand and compares
// the recorder's list with the exact order of calls expected. Collect comes first in each test and
// gathers a grey page; with the arguments 6 and 32 it gives the page whose hand-over fails. The
// second argument of ProcessCollectedPage is 1 for the last page: it is passed on to ZEndPage and,
// for a good page, decides whether document and job are closed. A later page is staged by setting
// PageNumber and FormatJobOpen by hand.
class HandOverTest : public RecordingDeviceTest {
 protected:
  void Collect(DWORD callbackId = 5, WORD bits = 24) {
    ASSERT_NO_FATAL_FAILURE(CollectPage(
        1324, 2112, [](LONG, LONG) -> ULONG { return 0x808080; }, callbackId, bits));
  }
};

TEST_F(HandOverTest, OnePageDocumentStartsAndEndsEverything) {
  ASSERT_NO_FATAL_FAILURE(Collect());
  EXPECT_TRUE(ProcessCollectedPage(&devobj_, 1));
  EXPECT_EQ(record_.calls, (Calls{"ZStartJob", "ZStartDoc", "ZStartPage", "ZOutputStrip",
                                  "ZEndPage(1)", "ZEndDoc", "ZEndJob"}));
  EXPECT_EQ(WideString(record_.doc.PrinterName), TEXT("V820"));
  EXPECT_NE(pdev_.Flags & kFirstPageHandedOver, 0u);
}

TEST_F(HandOverTest, MiddlePagesOnlyRunThePage) {
  pdev_.PageNumber = 2;
  pdev_.Libraries.FormatJobOpen = true;
  ASSERT_NO_FATAL_FAILURE(Collect());
  EXPECT_TRUE(ProcessCollectedPage(&devobj_, 0));
  EXPECT_EQ(record_.calls, (Calls{"ZStartPage", "ZOutputStrip", "ZEndPage(0)"}));
}

// The page fails before ZStartPage, yet ZEndPage is called twice. Although the argument 0 says
// more pages follow, document and job are closed and FormatJobOpen is cleared.
TEST_F(HandOverTest, FailedFirstPageEndsTheDocumentAtOnce) {
  ASSERT_NO_FATAL_FAILURE(Collect(6, 32));
  EXPECT_FALSE(ProcessCollectedPage(&devobj_, 0));
  EXPECT_EQ(record_.calls, (Calls{"ZStartJob", "ZStartDoc", "ZEndPage(0)", "ZEndPage(0)",
                                  "ZEndDoc", "ZEndJob"}));
  EXPECT_FALSE(pdev_.Libraries.FormatJobOpen);
}

// The last page's failure must not leave the job open: its copies and closing packet would be
// lost.
TEST_F(HandOverTest, FailedLastPageStillEndsTheDocumentAndTheJob) {
  pdev_.PageNumber = 2;
  pdev_.Libraries.FormatJobOpen = true;
  ASSERT_NO_FATAL_FAILURE(Collect(6, 32));
  EXPECT_FALSE(ProcessCollectedPage(&devobj_, 1));
  EXPECT_EQ(record_.calls, (Calls{"ZEndPage(1)", "ZEndPage(1)", "ZEndDoc", "ZEndJob"}));
}

// Only what was opened is closed: without ZStartDoc the started job is ended, and without
// ZStartJob nothing is called.
TEST_F(HandOverTest, MissingStartCallsSendNothing) {
  pdev_.Libraries.ZStartDoc = nullptr;
  ASSERT_NO_FATAL_FAILURE(Collect());
  EXPECT_FALSE(ProcessCollectedPage(&devobj_, 1));
  EXPECT_EQ(record_.calls, (Calls{"ZStartJob", "ZEndJob"}));
  pdev_.Libraries.ZStartJob = nullptr;
  record_.calls.clear();
  EXPECT_FALSE(ProcessCollectedPage(&devobj_, 1));
  EXPECT_TRUE(record_.calls.empty());
}

// A packed 24-bit bitmap of the collected page's size, every byte `value`.
std::vector<BYTE> Packed(LONG width, LONG height, BYTE value, DWORD claimed = 0) {
  // Rows are rounded up to whole DWORDs: 1324 pixels give (31776 + 31) / 32 = 993 DWORDs, or 3972
  // bytes. A non-zero `claimed` changes the header's size field but not the bytes really present.
  const DWORD bits = ((width * 24 + 31) / 32) * 4 * height;
  BITMAPINFOHEADER header = {.biSize = sizeof header,
                             .biWidth = width,
                             .biHeight = height,
                             .biPlanes = 1,
                             .biBitCount = 24,
                             .biSizeImage = claimed ? claimed : bits};
  std::vector<BYTE> packed(sizeof header + bits, value);
  std::memcpy(packed.data(), &header, sizeof header);
  return packed;
}

TEST_F(HandOverTest, SharpeningUsesTheSideOfThePage) {
  // Sharpness 3 must arrive as radius 5.0 and amount 0.3, while 0 on the back means no call at
  // all.
  private_.FrontSide.Sharpness = 3;
  private_.BackSide.Sharpness = 0;
  ASSERT_NO_FATAL_FAILURE(Collect());
  record_.sharpened = Packed(1324, 2112, 0x11);
  SharpenCollectedPage(&devobj_);
  EXPECT_EQ(record_.calls, (Calls{"UnsharpMaskImg"}));
  EXPECT_FLOAT_EQ(record_.radius, 5.0f);
  EXPECT_FLOAT_EQ(record_.amount, 0.3f);
  EXPECT_EQ(pdev_.PageBuffer.Data()[100], 0x11);

  // Even pages of a one-sided job take the back's sharpness.
  pdev_.PageNumber = 2;
  record_.calls.clear();
  SharpenCollectedPage(&devobj_);
  EXPECT_TRUE(record_.calls.empty());
}

TEST_F(HandOverTest, SharpenedResultShorterThanItsHeaderSaysIsNotUsed) {
  ASSERT_NO_FATAL_FAILURE(Collect());
  // The header claims 4096 bytes more than the vector holds, so the page must keep its grey 0x80.
  record_.sharpened = Packed(1324, 2112, 0x11, 1324 * 3 * 2112 + 4096);
  SharpenCollectedPage(&devobj_);
  EXPECT_EQ(pdev_.PageBuffer.Data()[100], 0x80);
}

TEST_F(HandOverTest, FormatLibraryWithoutUnsharpMaskPrintsUnsharpened) {
  pdev_.Libraries.UnsharpMaskImg = nullptr;
  ASSERT_NO_FATAL_FAILURE(Collect());
  SharpenCollectedPage(&devobj_);
  EXPECT_TRUE(ProcessCollectedPage(&devobj_, 1));
  EXPECT_EQ(record_.calls.front(), "ZStartJob");
}

}  // namespace
