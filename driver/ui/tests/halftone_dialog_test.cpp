// The halftone dialog opened from the black detail dialog: the method chosen reaches the black
// detail dialog's state at once, and the result picture follows the method.
#include "black_detail_fixture.h"
#include "black_detail_ids.h"
#include "halftone_dialog_ids.h"
#include "text_fit.h"
#include "ui_resource_ids.h"
#include <wide_string.h>

namespace black_detail_test {
namespace {

constexpr const WCHAR* kHalftoneTitle = TEXT("Halftone Setting");

// Pixels of the control that differ from the resource library's bitmap drawn over it; -1 when
// the bitmap cannot be read.
int Mismatches(HWND dialog, int controlId, int bitmapId) {
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(ResourceLibrary, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!bitmap) return -1;
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT r;
  GetWindowRect(GetDlgItem(dialog, controlId), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  HDC dc = GetDC(dialog);
  int mismatches = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (GetPixel(dc, x, y) != GetPixel(memory, x - r.left, y - r.top)) ++mismatches;
  ReleaseDC(dialog, dc);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return mismatches;
}

class HalftoneDialogTest : public BlackDetailTest {
 protected:
  // Opens the black detail dialog on a monochrome side and the halftone dialog from it.
  bool Open(SHORT mode, INT32 parameter = 0) {
    Front().Monochrome = 1;
    Front().HalftoneMode = mode;
    Front().HalftoneParameter = parameter;
    run_ = std::make_unique<BlackDetailRun>(&param_);
    detail_ = run_->Wait();
    if (!detail_) return false;
    wt::Click(GetDlgItem(detail_, IDC_BLACK_HALFTONE_BUTTON));
    halftone_ = wt::WaitForWindow(kHalftoneTitle);
    return halftone_ && wt::WaitIdle(halftone_);
  }
  void Choose(const WideString& method) {
    ASSERT_TRUE(wt::ChooseComboEntry(GetDlgItem(halftone_, IDC_HALFTONE_METHOD_LIST), method));
    wt::WaitIdle(halftone_);
  }
  // Ends the halftone dialog, then confirms the black detail dialog.
  void Close(int halftoneButton) {
    wt::Click(GetDlgItem(halftone_, halftoneButton));
    wt::WaitIdle(detail_);
    EXPECT_EQ(GetDlgCtrlID(wt::FocusOf(detail_)), IDC_BLACK_HALFTONE_BUTTON);
    wt::Click(GetDlgItem(detail_, IDOK));
    EXPECT_EQ(run_->Join(), IDOK);
  }

  PageParam param_{0, &context_};
  std::unique_ptr<BlackDetailRun> run_;
  HWND detail_ = nullptr;
  HWND halftone_ = nullptr;
};

TEST_F(HalftoneDialogTest, TheChoiceReachesTheStateAtOnceAndSurvivesCancel) {
  ASSERT_TRUE(Open(0, 77));
  const auto list = wt::ReadControl(GetDlgItem(halftone_, IDC_HALFTONE_METHOD_LIST));
  EXPECT_EQ(list.entries,
            (std::vector<WideString>{TEXT("Default"), TEXT("Error Diffusion"),
                                     TEXT("Threshold Value"), TEXT("Ordered-Dithering")}));
  EXPECT_EQ(list.selection, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(SendDlgItemMessageW(halftone_, IDC_HALFTONE_METHOD_LIST, CB_GETITEMDATA, i, 0), i);
  EXPECT_EQ(Text(halftone_, IDC_HALFTONE_METHOD_LABEL), TEXT("Halftone Method:"));
  EXPECT_EQ(Text(halftone_, IDC_HALFTONE_RESULT_LABEL), TEXT("Convert Result:"));
  EXPECT_EQ(Mismatches(halftone_, IDC_HALFTONE_SOURCE_IMAGE, IDB_HALFTONE_SOURCE), 0);
  EXPECT_EQ(Mismatches(halftone_, IDC_HALFTONE_RESULT_IMAGE, IDB_HALFTONE_DITHER), 0);
  ASSERT_NO_FATAL_FAILURE(Choose(TEXT("Threshold Value")));
  EXPECT_EQ(Mismatches(halftone_, IDC_HALFTONE_RESULT_IMAGE, IDB_HALFTONE_THRESHOLD), 0);
  SavePicture(halftone_, "halftone_dialog.png");
  Close(IDCANCEL);
  EXPECT_EQ(Front().HalftoneMode, 2);
  EXPECT_EQ(Front().HalftoneParameter, 77);
  EXPECT_EQ(param_.Flags, 1);
}

// Every label, button and list item of both dialogs shows whole, lengths in millimetres.
TEST_F(HalftoneDialogTest, EveryShownTextAndListItemFitsBothDialogs) {
  dm_->Unit = 1;
  ASSERT_TRUE(Open(0));
  for (HWND dialog : {detail_, halftone_})
    for (const text_fit::Fault& f : text_fit::FaultsOf(dialog, true))
      ADD_FAILURE() << text_fit::Describe(f);
  Close(IDCANCEL);
}

TEST_F(HalftoneDialogTest, EachMethodShowsItsResult) {
  ASSERT_TRUE(Open(0, -1));
  const struct {
    const WCHAR* method;
    int bitmap;
  } cases[] = {
      {TEXT("Error Diffusion"), IDB_HALFTONE_DIFFUSION},
      {TEXT("Ordered-Dithering"), IDB_HALFTONE_DITHER},
      {TEXT("Default"),
       IDB_HALFTONE_DITHER},  // the library runs the ordered dither for the default
      {TEXT("Threshold Value"), IDB_HALFTONE_THRESHOLD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method, c.method + std::char_traits<WCHAR>::length(c.method)));
    ASSERT_NO_FATAL_FAILURE(Choose(c.method));
    EXPECT_EQ(Mismatches(halftone_, IDC_HALFTONE_RESULT_IMAGE, c.bitmap), 0);
    if (c.bitmap != IDB_HALFTONE_THRESHOLD)
      SavePicture(halftone_, "halftone_dialog_" + std::to_string(c.bitmap) + ".png");
  }
  // The three pictures differ from each other.
  EXPECT_GT(Mismatches(halftone_, IDC_HALFTONE_RESULT_IMAGE, IDB_HALFTONE_DIFFUSION), 1000);
  EXPECT_GT(Mismatches(halftone_, IDC_HALFTONE_RESULT_IMAGE, IDB_HALFTONE_DITHER), 1000);
  Close(IDOK);
  EXPECT_EQ(Front().HalftoneMode, 2);
  EXPECT_EQ(Front().HalftoneParameter, -1);  // shown unsigned, read back as it was
}

TEST_F(HalftoneDialogTest, AnUnknownMethodSelectsNothingAndIsKept) {
  ASSERT_TRUE(Open(7));
  EXPECT_EQ(wt::ReadControl(GetDlgItem(halftone_, IDC_HALFTONE_METHOD_LIST)).selection, -1);
  EXPECT_GT(Mismatches(halftone_, IDC_HALFTONE_RESULT_IMAGE, IDB_HALFTONE_DITHER), 1000);
  EXPECT_GT(Mismatches(halftone_, IDC_HALFTONE_RESULT_IMAGE, IDB_HALFTONE_DIFFUSION), 1000);
  Close(IDOK);
  EXPECT_EQ(Front().HalftoneMode, 7);
}

}  // namespace
}  // namespace black_detail_test
