// The black detail dialog and the halftone dialog shown modally from the resource library over
// a sheet's records, used as a user uses them: clicks, typed text, trackbars, message boxes.
#include <windows.h>
#include <commctrl.h>
#include <winplat_testing/trees.h>

#include <cstring>

#include "black_detail_fixture.h"
#include "black_detail_ids.h"

namespace black_detail_test {
namespace {

// ---- Which block, and the scale k ----

TEST_F(BlackDetailTest, EditsTheBlockTheGraphicsPageEdits) {
  // UseBack picks the block differently per duplex setting. In the simplex rows only 1 gives the
  // back block, whatever the page. In the vertical rows the page decides: on page 2, 1 gives the
  // front and 2 the back; on page 3, 3 gives the front and 0 the back.
  const struct {
    SHORT duplex;
    SHORT useBack;
    DWORD page;
    bool back;  // the block edited
  } cases[] = {
      {DMDUP_SIMPLEX, 0, 2, false}, {DMDUP_SIMPLEX, 1, 2, true},
      {DMDUP_SIMPLEX, 2, 2, false},  // the page's rule, not the other side
      {DMDUP_SIMPLEX, 3, 3, false}, {DMDUP_VERTICAL, 1, 2, false},
      {DMDUP_VERTICAL, 2, 2, true}, {DMDUP_VERTICAL, 3, 3, false},  // likewise
      {DMDUP_VERTICAL, 0, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.duplex) + " " + std::to_string(c.useBack) + " " +
                 std::to_string(c.page));
    publicDm_.dmDuplex = c.duplex;
    dm_->UseBack = c.useBack;
    context_.ActivePage = c.page;
    // The two blocks hold different levels, so the text shown tells which one was loaded. The 9
    // typed later must reach that block alone, and the other must keep its 3 or 4.
    dm_->FrontSide.BlackLevelR = 3;
    dm_->BackSide.BlackLevelR = 4;
    // The dialog works on param and on the records behind context_, so both must outlive the run.
    // The records are read back only after Join has returned the dialog's result.
    PageParam param{0, &context_};
    BlackDetailRun run(&param);
    HWND dialog = run.Wait();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, IDC_BLACK_LEVEL_R), c.back ? TEXT("4") : TEXT("3"));
    TypeInto(dialog, IDC_BLACK_LEVEL_R, TEXT("9"));
    wt::Click(GetDlgItem(dialog, IDOK));
    EXPECT_EQ(run.Join(), IDOK);
    // Flags started at 0, so the 1 comes from this OK. A cancelled dialog leaves Flags as the
    // caller set it.
    EXPECT_EQ(param.Flags, 1);
    EXPECT_EQ(dm_->FrontSide.BlackLevelR, c.back ? 3 : 9);
    EXPECT_EQ(dm_->BackSide.BlackLevelR, c.back ? 9 : 4);
  }
}

TEST_F(BlackDetailTest, HorizontalValuesAreShownTimesTheScaleAndSavedBack) {
  // At 1200 the scale k is 2: the stored left 100 shows as 200, the width 300 as 600, and the
  // card's long side 2112 as 4224. Top and height are not scaled, so they read 20 and 40 in each
  // row.
  const struct {
    SHORT resolution;
    const WCHAR* left;
    const WCHAR* width;
    const WCHAR* widthRange;
  } cases[] = {
      {600, TEXT("100"), TEXT("300"), TEXT("(1-2112)")},
      {1200, TEXT("200"), TEXT("600"), TEXT("(1-4224)")},
      {300, TEXT("100"), TEXT("300"),
       TEXT("(1-0)")},  // k stays 1; the card has no long side below 600 dpi
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    dm_->Resolution = c.resolution;
    Front().BlackArea = {100, 20, 300, 40};
    PageParam param{0, &context_};
    BlackDetailRun run(&param);
    HWND dialog = run.Wait();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_LEFT), c.left);
    EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_TOP), TEXT("20"));
    EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_WIDTH), c.width);
    EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_HEIGHT), TEXT("40"));
    EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_WIDTH_RANGE), c.widthRange);
    // The range (1-0) holds no number, so no width could pass the checks of OK at this resolution.
    // The row therefore ends with Cancel and skips the stored values.
    if (c.resolution == 300) {
      wt::Click(GetDlgItem(dialog, IDCANCEL));
      EXPECT_EQ(run.Join(), 0);
      continue;
    }
    wt::Click(GetDlgItem(dialog, IDOK));
    EXPECT_EQ(run.Join(), IDOK);
    // Saving divides by the same k that showing multiplied by: at 1200, 200 / 2 = 100 and 600 / 2
    // = 300. Storing the shown number directly would double the area with each OK.
    EXPECT_EQ(Front().BlackArea.X, 100);
    EXPECT_EQ(Front().BlackArea.Width, 300);
    EXPECT_EQ(Front().BlackArea.Y, 20);
    EXPECT_EQ(Front().BlackArea.Height, 40);
  }
}

// ---- Units ----

TEST_F(BlackDetailTest, ShowsLengthsAndRangesInTheSheetsUnit) {
  // A position runs from 0 to side - 1 and a length from 1 to side, the sides being 2112 and 1324
  // dots at 600 dpi. So 600 dots are 1.000 inch or 25.400 mm, and the greatest width is 2112 *
  // 25.4 / 600 = 89.408 mm.
  const struct {
    SHORT unit;
    const WCHAR* name;
    const WCHAR* left;  // x 600 dots
    const WCHAR* ranges[4];
  } cases[] = {
      {0,
       TEXT("Inch"),
       TEXT("1.000"),
       {TEXT("(0.000-3.518)"), TEXT("(0.000-2.205)"), TEXT("(0.001-3.520)"),
        TEXT("(0.001-2.207)")}},
      {1,
       TEXT("mm"),
       TEXT("25.400"),
       {TEXT("(0.000-89.366)"), TEXT("(0.000-56.007)"), TEXT("(0.042-89.408)"),
        TEXT("(0.042-56.049)")}},
      {2,
       TEXT("Pixel"),
       TEXT("600"),
       {TEXT("(0-2111)"), TEXT("(0-1323)"), TEXT("(1-2112)"), TEXT("(1-1324)")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    dm_->Unit = c.unit;
    // Left 600 gives a round number in each unit, while the height takes the card's whole short
    // side. Any error of one dot upwards when the text is read back would push that height past
    // the card's edge and make OK refuse it.
    Front().BlackArea = {600, 0, 600, 1324};
    PageParam param{0, &context_};
    BlackDetailRun run(&param);
    HWND dialog = run.Wait();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_LEFT), c.left);
    // The order left, top, width, height must match the order of the strings in each row's ranges,
    // because the loop pairs them by index.
    const int ranges[4] = {IDC_BLACK_AREA_LEFT_RANGE, IDC_BLACK_AREA_TOP_RANGE,
                           IDC_BLACK_AREA_WIDTH_RANGE, IDC_BLACK_AREA_HEIGHT_RANGE};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(dialog, ranges[i]), c.ranges[i]);
    for (int id : {IDC_BLACK_AREA_LEFT_UNIT, IDC_BLACK_AREA_TOP_UNIT, IDC_BLACK_AREA_WIDTH_UNIT,
                   IDC_BLACK_AREA_HEIGHT_UNIT, IDC_NO_BLACK1_LEFT_UNIT, IDC_NO_BLACK1_HEIGHT_UNIT,
                   IDC_NO_BLACK2_LEFT_UNIT, IDC_NO_BLACK3_HEIGHT_UNIT})
      EXPECT_EQ(Text(dialog, id), c.name);
    // The window text keeps the ampersand that marks the access key, so the expected labels
    // contain it although the screen shows an underlined character instead.
    EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_LEFT_LABEL), TEXT("Left(&1):"));
    EXPECT_EQ(Text(dialog, IDC_NO_BLACK1_CHECK), TEXT("Invalid Area1(&Q):"));
    if (c.unit == 1) SavePicture(dialog, "black_detail_dialog_mm.png");
    // Confirmed unchanged, every length reads back as it was.
    wt::Click(GetDlgItem(dialog, IDOK));
    EXPECT_EQ(run.Join(), IDOK);
    EXPECT_EQ(Front().BlackArea.X, 600);
    EXPECT_EQ(Front().BlackArea.Width, 600);
    // The shown height is rounded to three decimals: 2.207 inch is 1324.2 dots and 56.049 mm is
    // about 1323.99 dots. Reading has to go to the nearest dot, as cutting off would give 1323 for
    // the mm text and rounding up 1325 for the inch text.
    EXPECT_EQ(Front().BlackArea.Height, 1324);
  }
}

// Portrait turns the area by a quarter: the stored X becomes the shown top, the stored Width the
// shown height and the stored Height the shown width. Only the shown left needs the card's short
// side, since the stored Y counts from the opposite edge.
TEST_F(BlackDetailTest, PortraitShowsTheCardUprightAndStoresItBack) {
  publicDm_.dmOrientation = DMORIENT_PORTRAIT;
  Front().BlackArea = {100, 200, 300, 400};  // W 1324: left 1324 - 200 - 400
  PageParam param{0, &context_};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_LEFT), TEXT("724"));
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_TOP), TEXT("100"));
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_WIDTH), TEXT("400"));
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_HEIGHT), TEXT("300"));
  // The ranges turn with the card: left is now bounded by the short side of 1324 dots and height
  // by the long side of 2112.
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_LEFT_RANGE), TEXT("(0-1323)"));
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_HEIGHT_RANGE), TEXT("(1-2112)"));
  TypeInto(dialog, IDC_BLACK_AREA_LEFT, TEXT("0"));
  TypeInto(dialog, IDC_BLACK_AREA_WIDTH, TEXT("100"));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  // The way back mirrors the way out: Y = 1324 - left - width = 1324 - 0 - 100 = 1224. Changing
  // the shown left and width must leave the stored X and Width alone, as they belong to the other
  // direction.
  EXPECT_EQ(Front().BlackArea.Y, 1324 - 100);
  EXPECT_EQ(Front().BlackArea.Height, 100);
  EXPECT_EQ(Front().BlackArea.X, 100);
  EXPECT_EQ(Front().BlackArea.Width, 300);
}

TEST_F(BlackDetailTest, PortraitLengthsReadBackAtTheResolutionTheyAreShownIn) {
  // 600 x 1200 dpi: every horizontal length at 600, every vertical one at 1200.
  dm_->Unit = 1;
  // The resolution of 1200 makes the scale k 2 for the stored X and Width. In portrait these are
  // the shown top and height, so the doubled dots fall in the vertical direction, which is also
  // the one at 1200 dpi.
  dm_->Resolution = 1200;
  publicDm_.dmYResolution = 1200;
  publicDm_.dmOrientation = DMORIENT_PORTRAIT;
  // Width 2100 doubles to 4200 dots, and 4200 / 1200 inch is 88.900 mm. Taken back at 600 dpi,
  // that text would be 2100 dots, and halving by k would store 1050.
  Front().BlackArea = {10, 0, 2100, 1324};
  PageParam param{0, &context_};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_WIDTH), TEXT("56.049"));  // 1324 dots at 600 dpi
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_WIDTH_RANGE), TEXT("(0.042-56.049)"));
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_HEIGHT), TEXT("88.900"));  // 4200 dots at 1200 dpi
  EXPECT_EQ(Text(dialog, IDC_BLACK_AREA_HEIGHT_RANGE),
            TEXT("(0.021-89.408)"));  // 4224 dots at 1200 dpi
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  // The stored 10 is shown as 20 dots at 1200 dpi, or 0.423 mm. That text is 19.98 dots, which has
  // to round to 20 before it is halved, or the area would drift.
  EXPECT_EQ(Front().BlackArea.X, 10);
  EXPECT_EQ(Front().BlackArea.Y, 0);
  EXPECT_EQ(Front().BlackArea.Width, 2100);
  EXPECT_EQ(Front().BlackArea.Height, 1324);
}

// ---- The checks of OK ----

TEST_F(BlackDetailTest, OkRefusesAnAreaOutsideTheCardWithTheFocusOnItsEdit) {
  // Each row spoils one edit, and failing names the edit that must get the focus. Width 2113
  // breaks its own range, so the width is named. Left 1 is within 0 to 2111, but 1 + 2112 = 2113
  // passes the card's edge, and then the left is named. In mm, 56.100 is about 1325.2 dots against
  // a limit of 1324.
  const struct {
    SHORT unit;
    int edit;
    const WCHAR* text;
    int failing;  // 0: accepted
  } cases[] = {
      {2, IDC_BLACK_AREA_WIDTH, TEXT("0"), IDC_BLACK_AREA_WIDTH},     // width 0
      {2, IDC_BLACK_AREA_WIDTH, TEXT("2113"), IDC_BLACK_AREA_WIDTH},  // wider than the card
      {2, IDC_BLACK_AREA_LEFT, TEXT("abc"), IDC_BLACK_AREA_LEFT},
      {2, IDC_BLACK_AREA_LEFT, TEXT(""), IDC_BLACK_AREA_LEFT},   // nothing typed
      {2, IDC_BLACK_AREA_LEFT, TEXT("1"), IDC_BLACK_AREA_LEFT},  // full width moved by one dot
      {2, IDC_BLACK_AREA_HEIGHT, TEXT("-5"), IDC_BLACK_AREA_HEIGHT},
      {1, IDC_BLACK_AREA_WIDTH, TEXT("0"), IDC_BLACK_AREA_WIDTH},
      {1, IDC_BLACK_AREA_WIDTH, TEXT("abc"), IDC_BLACK_AREA_WIDTH},
      {1, IDC_BLACK_AREA_LEFT, TEXT("1.2.3"), IDC_BLACK_AREA_LEFT},
      {1, IDC_BLACK_AREA_TOP, TEXT("."), IDC_BLACK_AREA_TOP},
      {1, IDC_BLACK_AREA_HEIGHT, TEXT("56.100"),
       IDC_BLACK_AREA_HEIGHT},                            // a dot more than the card's height
      {1, IDC_BLACK_AREA_HEIGHT, TEXT("56.0491234"), 0},       // further decimals are ignored
      {2, IDC_NO_BLACK3_LEFT, TEXT("x"), IDC_NO_BLACK3_LEFT},  // no-BLACK area 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.edit));
    dm_->Unit = c.unit;
    Front().BlackLevelB = 3;
    // The edits of area 3 are disabled while its box is off, so the area is switched on to let the
    // last row click and type into it.
    Front().NoBlackAreaOn[2] = 1;
    // Flags starts at 7 rather than 0, so that the check after Cancel can tell an untouched value
    // from one that was cleared or set to 1.
    PageParam param{7, &context_};
    BlackDetailRun run(&param);
    HWND dialog = run.Wait();
    ASSERT_NE(dialog, nullptr);
    // A valid change goes in together with the bad one. A refused OK must not store it: after
    // Cancel the level is still 3, while the accepted row stores 12.
    TypeInto(dialog, IDC_BLACK_LEVEL_B, TEXT("12"));
    TypeInto(dialog, c.edit, c.text);
    wt::Click(GetDlgItem(dialog, IDOK));
    if (c.failing == 0) {
      EXPECT_EQ(run.Join(), IDOK);
      EXPECT_EQ(Front().BlackLevelB, 12);
      continue;
    }
    const auto box = wt::WaitForMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, TEXT("Black Detail Setting"));
    EXPECT_EQ(
        box->text,
        TEXT("A value is missing, not a number or out of its range. Enter a number within the ")
            TEXT("range shown beside the field."));
    // The mask cuts the icon bits out of the box's flags, so the button bits do not take part in
    // the comparison.
    EXPECT_EQ(box->flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    wt::AnswerMessageBox(box->hwnd, IDOK);
    // The focus is moved once the box has been answered, so it is read only after the dialog has
    // handled everything pending.
    wt::WaitIdle(dialog);
    EXPECT_EQ(wt::FocusOf(dialog), GetDlgItem(dialog, c.failing));
    // Still open; Cancel keeps everything as it was.
    EXPECT_EQ(wt::FindTopWindow(kTitle), dialog);
    wt::Click(GetDlgItem(dialog, IDCANCEL));
    EXPECT_EQ(run.Join(), 0);
    EXPECT_EQ(param.Flags, 7);
    EXPECT_EQ(Front().BlackLevelB, 3);
  }
}

TEST_F(BlackDetailTest, ANoBlackAreaIsCheckedWhateverItsCheckBox) {
  // The members are X, Y, Width and Height. Only the width is out of range, as 0 is below its
  // minimum of 1 while the height 5 is valid, so the focus can be expected on one particular edit.
  Front().NoBlackAreas[1] = {0, 0, 0, 5};
  PageParam param{0, &context_};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  // This shows that area 2 is off at the start. OK still checks its numbers, and the focus is
  // expected on the width even though that edit is disabled.
  EXPECT_FALSE(Enabled(dialog, IDC_NO_BLACK2_WIDTH));
  wt::Click(GetDlgItem(dialog, IDOK));
  const auto box = wt::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  wt::AnswerMessageBox(box->hwnd, IDOK);
  wt::WaitIdle(dialog);
  EXPECT_EQ(wt::FocusOf(dialog), GetDlgItem(dialog, IDC_NO_BLACK2_WIDTH));
  // Switched on, the area can be put right.
  wt::Click(GetDlgItem(dialog, IDC_NO_BLACK2_CHECK));
  TypeInto(dialog, IDC_NO_BLACK2_WIDTH, TEXT("8"));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  EXPECT_EQ(Front().NoBlackAreaOn[1], 1);
  EXPECT_EQ(Front().NoBlackAreas[1].Width, 8);
}

TEST_F(BlackDetailTest, AnAreaEndingAtTheCardsEdgeIsAccepted) {
  // Area 1 has to be on before its top and height can be typed; the black area's own edits need no
  // such switch.
  Front().NoBlackAreaOn[0] = 1;
  PageParam param{0, &context_};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  // With the width not yet typed, this left puts the area beyond the card. That is allowed on the
  // way, since areas are checked at OK and not at each edit. The final sums meet the edge exactly:
  // 2012 + 100 = 2112 and 1323 + 1 = 1324.
  TypeInto(dialog, IDC_BLACK_AREA_LEFT, TEXT("2012"));
  TypeInto(dialog, IDC_BLACK_AREA_WIDTH, TEXT("100"));
  TypeInto(dialog, IDC_NO_BLACK1_TOP, TEXT("1323"));
  TypeInto(dialog, IDC_NO_BLACK1_HEIGHT, TEXT("1"));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  EXPECT_EQ(Front().BlackArea.X, 2012);
  EXPECT_EQ(Front().BlackArea.Width, 100);
  EXPECT_EQ(Front().NoBlackAreas[0].Y, 1323);
  EXPECT_EQ(Front().NoBlackAreas[0].Height, 1);
}

// ---- Levels, mode, flags, Cancel ----

TEST_F(BlackDetailTest, LevelsFollowTheirEditsAndTrackbars) {
  Front().BlackLevelR = 5;
  Front().BlackLevelG = 6;
  Front().BlackLevelB = 7;
  PageParam param{0, &context_};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_BLACK_LEVEL_R_BAR), TBM_GETPOS, 0, 0), 5);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_BLACK_LEVEL_B_BAR), TBM_GETPOS, 0, 0), 7);
  // A level above 25 is cut to 25 in the edit at once, and the trackbar follows without the focus
  // leaving the field.
  TypeInto(dialog, IDC_BLACK_LEVEL_R, TEXT("30"));
  EXPECT_EQ(Text(dialog, IDC_BLACK_LEVEL_R), TEXT("25"));
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_BLACK_LEVEL_R_BAR), TBM_GETPOS, 0, 0), 25);
  // The number is rewritten without its leading zeros. G began at 6, so the 7 stored at the end
  // shows that the typed value was taken.
  TypeInto(dialog, IDC_BLACK_LEVEL_G, TEXT("007"));
  EXPECT_EQ(Text(dialog, IDC_BLACK_LEVEL_G), TEXT("7"));
  // Text that is not a number leaves B at the level 7 it started with, rather than emptying the
  // edit or setting 0.
  TypeInto(dialog, IDC_BLACK_LEVEL_B, TEXT("x"));
  EXPECT_EQ(Text(dialog, IDC_BLACK_LEVEL_B), TEXT("7"));
  // This is the opposite direction: moving the bar writes its position into the edit. The edit is
  // read after the dialog has gone idle, so that the bar's message has been handled.
  ASSERT_TRUE(wt::MoveTrackbar(GetDlgItem(dialog, IDC_BLACK_LEVEL_B_BAR), 11));
  wt::WaitIdle(dialog);
  EXPECT_EQ(Text(dialog, IDC_BLACK_LEVEL_B), TEXT("11"));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  EXPECT_EQ(Front().BlackLevelR, 25);
  EXPECT_EQ(Front().BlackLevelG, 7);
  EXPECT_EQ(Front().BlackLevelB, 11);
}

TEST_F(BlackDetailTest, MonochromeDisablesEverythingButTheHalftoneSetting) {
  // Area 2 on and area 1 off give both states to compare after the mode has changed twice. The
  // method and the text object start opposite to what the clicks below choose, so each stored
  // value shows a real change.
  Front().NoBlackAreaOn[1] = 1;
  Front().BlackMethodCmyK = 1;
  Front().BlackMethodKOnly = 0;
  Front().BlackObjectText = 0;
  PageParam param{0, &context_};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  // The halftone button works the other way round from the rest: it is enabled in monochrome and
  // disabled in colour.
  EXPECT_FALSE(Enabled(dialog, IDC_BLACK_HALFTONE_BUTTON));
  EXPECT_TRUE(Enabled(dialog, IDC_NO_BLACK2_LEFT));  // area 2 is on
  EXPECT_FALSE(Enabled(dialog, IDC_NO_BLACK1_LEFT));
  wt::Click(GetDlgItem(dialog, IDC_BLACK_MONOCHROME_MODE));
  wt::WaitIdle(dialog);
  EXPECT_TRUE(Enabled(dialog, IDC_BLACK_HALFTONE_BUTTON));
  for (int id :
       {IDC_BLACK_AREA_LEFT, IDC_BLACK_AREA_WIDTH, IDC_NO_BLACK2_LEFT, IDC_BLACK_AREA_LEFT_RANGE,
        IDC_NO_BLACK1_CHECK, IDC_NO_BLACK2_CHECK, IDC_BLACK_METHOD_K_ONLY, IDC_BLACK_METHOD_CMY_K,
        IDC_BLACK_OBJECT_TEXT, IDC_BLACK_OBJECT_COLOR_IMAGE, IDC_BLACK_LEVEL_R_BAR,
        IDC_BLACK_LEVEL_B, IDC_BLACK_LEVEL_HINT})
    EXPECT_FALSE(Enabled(dialog, id)) << id;
  SavePicture(dialog, "black_detail_dialog_monochrome.png");
  // Back to colour: area 2 comes back, area 1 stays off until its box is checked.
  wt::Click(GetDlgItem(dialog, IDC_BLACK_COLOR_MODE));
  wt::WaitIdle(dialog);
  EXPECT_FALSE(Enabled(dialog, IDC_BLACK_HALFTONE_BUTTON));
  EXPECT_TRUE(Enabled(dialog, IDC_NO_BLACK2_LEFT));
  EXPECT_FALSE(Enabled(dialog, IDC_NO_BLACK1_LEFT));
  wt::Click(GetDlgItem(dialog, IDC_NO_BLACK1_CHECK));
  wt::Click(GetDlgItem(dialog, IDC_BLACK_METHOD_K_ONLY));
  wt::Click(GetDlgItem(dialog, IDC_BLACK_OBJECT_TEXT));
  wt::WaitIdle(dialog);
  EXPECT_TRUE(Enabled(dialog, IDC_NO_BLACK1_LEFT));
  // The three choices above were made in colour, and the dialog is then confirmed in monochrome.
  // Their controls are disabled at that moment, yet OK must still store what they hold.
  wt::Click(GetDlgItem(dialog, IDC_BLACK_MONOCHROME_MODE));
  wt::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(run.Join(), IDOK);
  EXPECT_EQ(Front().Monochrome, 1);
  EXPECT_EQ(Front().NoBlackAreaOn[0], 1);
  EXPECT_EQ(Front().BlackMethodKOnly, 1);
  EXPECT_EQ(Front().BlackMethodCmyK, 0);
  EXPECT_EQ(Front().BlackObjectText, 1);
}

TEST_F(BlackDetailTest, ASideWithoutColourCannotBeSwitchedToColour) {
  // Without colour the colour button stays disabled, so the side starts in monochrome and cannot
  // leave it. The halftone button is enabled from the start, with no click on the mode.
  Front().ColorAllowed = 0;
  Front().Monochrome = 1;
  PageParam param{0, &context_};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(Enabled(dialog, IDC_BLACK_COLOR_MODE));
  EXPECT_TRUE(Enabled(dialog, IDC_BLACK_MONOCHROME_MODE));
  EXPECT_TRUE(Enabled(dialog, IDC_BLACK_HALFTONE_BUTTON));
  wt::Click(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(run.Join(), 0);
}

TEST_F(BlackDetailTest, CancelStoresNothing) {
  // The copy is compared with the whole record at the end, so a change to a field that has no
  // control in this dialog would be noticed too.
  const PrivateDevmode before = *dm_;
  PageParam param{0, &context_};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  wt::Click(GetDlgItem(dialog, IDC_BLACK_METHOD_CMY_K));
  wt::Click(GetDlgItem(dialog, IDC_BLACK_OBJECT_FIGURE));
  TypeInto(dialog, IDC_BLACK_AREA_LEFT, TEXT("5"));
  TypeInto(dialog, IDC_BLACK_LEVEL_G, TEXT("20"));
  // Monochrome comes last because it disables the method, object, area and level controls that the
  // steps above need.
  wt::Click(GetDlgItem(dialog, IDC_BLACK_MONOCHROME_MODE));
  wt::Click(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(run.Join(), 0);
  EXPECT_EQ(param.Flags, 0);
  EXPECT_EQ(std::memcmp(&before, dm_.get(), sizeof(PrivateDevmode)), 0);
}

TEST_F(BlackDetailTest, WithoutAPrivateRecordNothingIsShownOrStored) {
  // Only the public record is set, so the pointer to the private one is null. The dialog must
  // still open, with no block to load from or store to.
  SheetContext empty = {};
  empty.PublicDm = &publicDm_;
  PageParam param{1, &empty};
  BlackDetailRun run(&param);
  HWND dialog = run.Wait();
  ASSERT_NE(dialog, nullptr);
  // An empty state has no card: every area is refused.
  wt::Click(GetDlgItem(dialog, IDOK));
  const auto box = wt::WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  wt::AnswerMessageBox(box->hwnd, IDOK);
  wt::Click(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(run.Join(), 0);
  // Flags began at 1 and stays 1: neither the refused OK nor Cancel touches it.
  EXPECT_EQ(param.Flags, 1);
}

}  // namespace
}  // namespace black_detail_test
