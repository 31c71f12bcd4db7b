// The "Card && Ribbon" page as an application's user meets it: the settings chosen on the page
// become the printer's default and the next card prints with them; a card made in the size
// editor is offered, chosen and deleted again.
#include <windows.h>
#include <wide_string.h>
#include <winspool.h>

#include <winplat_testing/dialogs.h>
#include <winplat_testing/windows.h>

#include <optional>

#include "card_ribbon_page_ids.h"
#include "card_size_editor_ids.h"
#include "installed_sheet.h"
#include "printercomm/identity_block.h"
#include "ribbon_type.h"
#include "status_monitor_standin.h"

namespace ui_test {
namespace {

namespace wt = winplat::testing;

constexpr WCHAR kCardPage[] = TEXT("Card && Ribbon");

class CardPagePrint : public InstalledSheet {
 protected:
  // The printer holds the settings' ribbon: opening the page asks nothing.
  void StartPrinter() {
    // The identity is changed before it goes to the base fixture's StartPrinter, which takes the
    // finished block, so the ribbon has to be in place by then.
    std::array<uint8_t, 256> identity = Identity();
    printercomm::IdentityBlockIn(identity.data()).ribbonType = static_cast<BYTE>(RibbonType::YMCK);
    InstalledSheet::StartPrinter(identity);
  }

  std::optional<FORM_INFO_1W> Form(const WideString& name) {
    DWORD needed = 0;
    DWORD count = 0;
    // The first call passes no buffer and serves only to put the byte count into needed. Its
    // return value is ignored because a call without room fails whenever there are forms to
    // report.
    EnumFormsW(handle_.Get(), 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    // A needed of zero means there is nothing to fetch, and it ends the search before the second
    // call. A failed second call gives the same empty answer, so a caller cannot tell a failed
    // enumeration from a missing form.
    if (!needed || !EnumFormsW(handle_.Get(), 1, buffer.data(), needed, &needed, &count))
      return std::nullopt;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      if (name == forms[i].pName) return forms[i];
    return std::nullopt;
  }

  // Constructed with the fixture object, so it exists before a test body calls StartPrinter. The
  // printing test asserts Started() first, so that a monitor that did not come up is not mistaken
  // for a printing fault.
  v820::testing::StatusMonitorStandIn monitor_;
};

// Replaces an edit's text as a user does: a click into it, everything selected, typed over.
void TypeInto(HWND window, int id, const WideString& text) {
  HWND edit = GetDlgItem(window, id);
  wt::Click(edit);
  // Once the click is handled: a message sent sooner overtakes the queued input.
  wt::WaitIdle(window, kIdleWaitMs);
  // The range 0 to -1 selects the whole text, so the first typed character replaces it. Without
  // the selection, typing 3 into a field that holds 1 would give 13 or 31.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  wt::TypeText(text);
  wt::WaitIdle(window, kIdleWaitMs);
}

TEST_F(CardPagePrint, DuplexLandscapeAndThreeCopiesPrintThreeTwoSidedCards) {
  ASSERT_TRUE(monitor_.Started());
  ASSERT_NO_FATAL_FAILURE(StartPrinter());
  ASSERT_TRUE(ShowSheet());
  HWND page = ShowPage(kCardPage);
  ASSERT_TRUE(page);
  wt::Click(GetDlgItem(page, IDC_CARD_DUPLEX));
  wt::Click(GetDlgItem(page, IDC_CARD_LANDSCAPE));
  TypeInto(page, IDC_CARD_COPIES, TEXT("3"));
  // Tab moves the focus out of the copies field, which makes the page take the number as it does
  // for a user. The wait lets that finish before the buttons are read and the sheet is closed.
  wt::SendKey(VK_TAB);
  wt::WaitIdle(page, kIdleWaitMs);
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_CARD_DUPLEX), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_CARD_LANDSCAPE), BST_CHECKED);
  // The stored default is read only after the sheet has closed with OK. The test stops here
  // otherwise, because the checks below would then look at settings that were not applied.
  ASSERT_EQ(CloseSheet(wt::SheetButton::Ok), IDOK);

  const std::vector<BYTE> stored = DefaultDevMode();
  ASSERT_FALSE(stored.empty());
  // The duplex choice is kept twice: as DMDUP_VERTICAL in the public DEVMODE part and as 1 in the
  // driver's private part. Both are checked because they have to agree.
  EXPECT_EQ(PublicOf(stored).dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(PublicOf(stored).dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(PublicOf(stored).dmCopies, 3);
  EXPECT_EQ(PrivateOf(stored).Duplex, 1);

  sim::stream::Stream printed;
  ASSERT_TRUE(PrintSampleCard(printed));
  // Three copies must arrive as three separate cards. The assertion also guards the loop below,
  // which would pass without checking anything if no card had been printed.
  ASSERT_EQ(printed.cards.size(), 3u);
  for (const sim::stream::Card& card : printed.cards) {
    EXPECT_TRUE(card.ejected);
    // The count is asserted before the two sides are indexed. Different faces then show that the
    // second side is not the first one printed over again.
    ASSERT_EQ(card.sides.size(), 2u);
    EXPECT_NE(card.sides[0].face, card.sides[1].face);
  }
}

TEST_F(CardPagePrint, ACardMadeInTheEditorIsChosenAndDeletedAgain) {
  ASSERT_NO_FATAL_FAILURE(StartPrinter());
  ASSERT_TRUE(ShowSheet());
  HWND page = ShowPage(kCardPage);
  ASSERT_TRUE(page);
  wt::Click(GetDlgItem(page, IDC_CARD_CREATE));
  // The click is handled asynchronously, so the editor is waited for by name instead of being
  // looked up at once. The second wait lets its controls settle before text is typed.
  HWND editor = wt::WaitForWindow(TEXT("Card_Create"), kIdleWaitMs);
  ASSERT_TRUE(editor);
  wt::WaitIdle(editor, kIdleWaitMs);
  TypeInto(editor, IDC_CARD_SIZE_NAME, TEXT("Card55"));
  TypeInto(editor, IDC_CARD_SIZE_WIDTH, TEXT("55.0"));
  TypeInto(editor, IDC_CARD_SIZE_HEIGHT, TEXT("88.0"));
  wt::Click(GetDlgItem(editor, IDOK));
  wt::WaitIdle(page, kIdleWaitMs);
  // The editor must have closed itself on OK. Were it still open, the entry had been refused and
  // the checks on the page below would be meaningless.
  ASSERT_FALSE(IsWindow(editor));

  ASSERT_TRUE(Form(TEXT("Card55")).has_value());
  EXPECT_EQ(wt::WindowText(GetDlgItem(page, IDC_CARD_LIST)), TEXT("Card55"));
  // Starting at -1 searches the list from its first entry. The index is zero-based, so 2 means the
  // new card stands third, behind the two entries that are left again after the deletion.
  EXPECT_EQ(SendDlgItemMessageW(page, IDC_CARD_LIST, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(TEXT("Card55"))),
            2);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_CARD_DELETE)));

  // Delete acts on the card selected in the list, which the check of the list's text has shown to
  // be Card55.
  wt::Click(GetDlgItem(page, IDC_CARD_DELETE));
  wt::WaitIdle(page, kIdleWaitMs);
  EXPECT_FALSE(Form(TEXT("Card55")).has_value());
  // With the selected card gone, the page falls back to the extra-size card, and Delete is
  // disabled again for it. The form is also gone from the spooler, not just from the list.
  EXPECT_EQ(wt::WindowText(GetDlgItem(page, IDC_CARD_LIST)), kCr80Extra);
  EXPECT_EQ(SendDlgItemMessageW(page, IDC_CARD_LIST, CB_GETCOUNT, 0, 0), 2);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CARD_DELETE)));
  ASSERT_EQ(CloseSheet(wt::SheetButton::Ok), IDOK);
  const std::vector<BYTE> stored = DefaultDevMode();
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(WideString(PublicOf(stored).dmFormName), kCr80Extra);
  // DEVMODE paper sizes are in tenths of a millimetre: 560 is 56.0 mm and 894 is 89.4 mm. They
  // show that the deleted card's 55.0 x 88.0 mm did not stay behind in the stored settings.
  EXPECT_EQ(PublicOf(stored).dmPaperWidth, 560);
  EXPECT_EQ(PublicOf(stored).dmPaperLength, 894);
}

}  // namespace
}  // namespace ui_test
