// The "Card && Ribbon" page's card sample as a user sees it: every picture's cards inside the
// rows and columns that the sample control shows, outlines and all.
#include <winplat_testing/pictures.h>
#include <winplat_testing/windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "card_ribbon_page_ids.h"
#include "sheet_page_fixture.h"

namespace ui_test {
namespace {

constexpr const WCHAR* kCardForm = TEXT("CR80-Extra(56.0 x 89.4 mm)");
constexpr COLORREF kKey = RGB(255, 0, 0);
constexpr COLORREF kOutline = RGB(255, 255, 255);

// The 24 samples of the resource library.
constexpr int kSamples[] = {1119, 1120, 1121, 1122, 1124, 1126, 1127, 1128,
                            1191, 1192, 1194, 1195, 1196, 1197, 1198, 1199,
                            1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208};

// The box of a picture's pixels that are not the key colour, exclusive at right and bottom.
std::optional<RECT> CardsBox(int id) {
  HMODULE library = GetModuleHandleW(TEXT("TLV820RC.dll"));
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(library, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!bitmap) return std::nullopt;
  BITMAP info = {};
  GetObjectW(bitmap, sizeof(info), &info);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT box = {info.bmWidth, info.bmHeight, 0, 0};
  for (LONG y = 0; y < info.bmHeight; ++y)
    for (LONG x = 0; x < info.bmWidth; ++x) {
      if (GetPixel(memory, x, y) == kKey) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return box;
}

SIZE PictureSize(int id) {
  HMODULE library = GetModuleHandleW(TEXT("TLV820RC.dll"));
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(library, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  BITMAP info = {};
  if (bitmap) GetObjectW(bitmap, sizeof(info), &info);
  if (bitmap) DeleteObject(bitmap);
  return {info.bmWidth, info.bmHeight};
}

class CardSample : public SheetPageTest {
 protected:
  void SetUp() override {
    UiPluginTest::SetUp();
    winplat::testing::AddForm({.name = kCardForm, .width = 56000, .length = 89400,
                               .right = 56000, .bottom = 89400, .flags = 2});
    winplat::testing::SetPrinterPaperNames(TEXT("V820"), {kCardForm});
    sheet_ = std::make_unique<Sheet>(printer_.Get());
    PrivateDevmode* dm = sheet_->privateDm.get();
    dm->AutoRbCheck = 0;
    dm->HasDuplexUnit = 1;
    dm->UseBack = 0;
    dm->Rotate = 0;
    sheet_->publicDm.dmDuplex = DMDUP_VERTICAL;
    sheet_->publicDm.dmOrientation = DMORIENT_PORTRAIT;
    ASSERT_EQ(Publish(), S_OK);
  }

  // Opens the sheet with the page alone; false when it did not show.
  bool Show() {
    if (!GetModuleHandleW(TEXT("TLV820RC.dll"))) return false;
    if (Open(*sheet_) != S_OK || !sheet_->Context()) return false;
    if (!ShowRecords({sheet_->compstui.pages.front().page})) return false;
    HWND sample = winplat::testing::FindControl(window_, IDC_CARD_SAMPLE);
    page_ = sample ? GetParent(sample) : nullptr;
    return page_ != nullptr && winplat::testing::WaitIdle(window_);
  }

  // The sample control's rectangle in the page's client coordinates.
  RECT SampleRect() const {
    RECT r;
    GetWindowRect(Control(IDC_CARD_SAMPLE), &r);
    MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST_F(CardSample, EveryPictureShowsItsCardsWhole) {
  ASSERT_TRUE(Show()) << "the sheet did not show";
  const RECT control = SampleRect();
  const LONG width = control.right - control.left;
  const LONG height = control.bottom - control.top;
  for (int id : kSamples) {
    SCOPED_TRACE(testing::Message() << "sample " << id);
    const std::optional<RECT> cards = CardsBox(id);
    ASSERT_TRUE(cards);
    const SIZE size = PictureSize(id);
    // Where the page puts the picture: centred at its own size.
    const LONG left = (width - size.cx) / 2;
    const LONG top = (height - size.cy) / 2;
    EXPECT_GE(left + cards->left, 0);
    EXPECT_LE(left + cards->right, width);
    EXPECT_GE(top + cards->top, 0);
    EXPECT_LE(top + cards->bottom, height);
  }
}

// Two portrait cards, the taller picture: down the middle column the control shows the
// upper card's outline first and the lower card's outline last.
TEST_F(CardSample, TheTwoSidedPortraitSampleShowsBothOutlines) {
  ASSERT_TRUE(Show()) << "the sheet did not show";
  EXPECT_TRUE(winplat::testing::SaveWindowPng(
      window_, winplat::testing::TestPicturePath("card_ribbon_page_duplex_portrait.png").string()));
  const RECT r = SampleRect();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const LONG x = (r.left + r.right) / 2;
  HDC dc = GetDC(page_);
  std::vector<COLORREF> column;
  for (LONG y = r.top; y < r.bottom; ++y) column.push_back(GetPixel(dc, x, y));
  ReleaseDC(page_, dc);
  // Runs of card pixels down the column.
  int cards = 0;
  for (size_t i = 0; i < column.size(); ++i)
    if (column[i] != face && (i == 0 || column[i - 1] == face)) ++cards;
  EXPECT_EQ(cards, 2);
  const auto card = [&](COLORREF c) { return c != face; };
  const auto first = std::find_if(column.begin(), column.end(), card);
  const auto last = std::find_if(column.rbegin(), column.rend(), card);
  ASSERT_NE(first, column.end());
  EXPECT_GT(first - column.begin(), 0) << "the upper card touches the control's top";
  EXPECT_GT(last - column.rbegin(), 0) << "the lower card touches the control's bottom";
  EXPECT_EQ(*first, kOutline);
  EXPECT_EQ(*last, kOutline);
}

}  // namespace
}  // namespace ui_test
