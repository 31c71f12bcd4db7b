// The test API on another process's windows: clicks, keys, reads, message boxes, pictures.
#include "cross_process_support.h"

#include <winplat_testing/dialogs.h>
#include <winplat_testing/windows.h>

#include <fstream>

namespace cross_process {
namespace {

using namespace winplat::testing;

TEST_F(CrossProcess, AClickAndTypedTextReachThePeer) {
  HWND button = FindControl(peerWindow_, 100);
  HWND edit = FindControl(peerWindow_, 101);
  ASSERT_TRUE(button);
  ASSERT_TRUE(edit);
  EXPECT_EQ(FindChildByText(peerWindow_, u"Press", u"button"), button);
  Click(button);
  // Waiting for the report makes sure that the peer has handled the first click before the edit is
  // clicked.
  EXPECT_EQ(Expect("clicked"), "clicked");

  Click(edit);
  TypeText(u"card");
  // The peer handles the keys on its own thread, so the edit is read only after that input has
  // been worked off.
  ASSERT_TRUE(WaitIdle(edit));
  const ControlState state = ReadControl(edit);
  EXPECT_EQ(state.className, u"edit");
  EXPECT_EQ(state.text, u"card");
  EXPECT_TRUE(state.focused);
  // The caret stands behind the four typed characters.
  EXPECT_EQ(state.selStart, 4u);
  EXPECT_EQ(ReadControl(button).text, u"Press");
}

TEST_F(CrossProcess, ThePeersMessageBoxIsReadAndAnswered) {
  EXPECT_TRUE(OpenMessageBoxes().empty());
  // The peer stays inside MessageBoxW until it is answered. A sent message would hold this thread
  // until then, and it could never answer.
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_APP + 1, 0, 0));
  const auto box = WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, u"Save the changes?");
  EXPECT_EQ(box->caption, u"Peer");
  EXPECT_EQ(box->flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(box->owner, peerWindow_);
  EXPECT_EQ(box->threadId, peerThread_);
  DWORD process = 0;
  GetWindowThreadProcessId(box->hwnd, &process);
  EXPECT_EQ(process, peerProcess_);
  EXPECT_FALSE(AnswerMessageBox(box->hwnd, IDOK));  // a Yes/No box has no OK
  // Here the button is named with its mnemonic mark, as "&No".
  ASSERT_TRUE(AnswerMessageBox(box->hwnd, u"&No"));
  EXPECT_EQ(Expect("answer"), "answer 7");  // IDNO
  EXPECT_TRUE(OpenMessageBoxes().empty());
}

TEST_F(CrossProcess, AnItemOfThePeersPopupMenuIsChosen) {
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_APP + 2, 0, 0));
  // The peer's item is "E&xit", so the text is matched without the mnemonic mark; its id is the
  // 201 reported.
  ASSERT_TRUE(ChooseMenuItem(u"Exit"));
  EXPECT_EQ(Expect("menu"), "menu 201");
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_APP + 2, 0, 0));
  // A text that is not found must leave the menu open, because the next line chooses id 200 from
  // that same menu.
  EXPECT_FALSE(ChooseMenuItem(u"Print"));
  ASSERT_TRUE(ChooseMenuItemById(200));
  EXPECT_EQ(Expect("menu"), "menu 200");
}

TEST_F(CrossProcess, ThePeersWindowIsSavedAsPng) {
  const std::string path = PicturePath("cross_process_peer.png");
  ASSERT_TRUE(SaveWindowPng(peerWindow_, path));
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  // The letters follow the first byte of the eight-byte PNG signature. The buffer starts zeroed,
  // so a file that is empty or cannot be opened fails the comparison.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(path), 200u);
}

}  // namespace
}  // namespace cross_process
