// The test API for trees, lists and file dialogs on the controls of another process: a peer
// program shows a tree and a list and opens a file dialog; the test reads and drives them.
#include "child_process.h"
#include "files/paths.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/file_dialogs.h>
#include <winplat_testing/lists.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/trees.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace cross_process {
namespace {

using namespace winplat::testing;

HWND HandleOf(unsigned long long value) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// Each test gets a peer of its own, so selections and dialogs left by one test do not reach the
// next.
class CrossProcessControls : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<ChildProcess>("winplat_cross_process_controls_peer",
                                           std::vector<std::string>{});
    ASSERT_TRUE(peer_->Started());
    const std::string ready = Expect("ready");
    ASSERT_FALSE(ready.empty()) << peer_->ReadError();
    // Skips the six characters of "ready " and reads the three handles in the order the peer
    // prints them.
    std::istringstream in(ready.substr(6));
    unsigned long long window = 0, tree = 0, list = 0;
    in >> window >> tree >> list;
    window_ = HandleOf(window);
    tree_ = HandleOf(tree);
    list_ = HandleOf(list);
    DWORD process = 0;
    GetWindowThreadProcessId(window_, &process);
    // Without this, a window of the test's own process would let the tests pass with no process
    // boundary crossed.
    ASSERT_NE(process, GetCurrentProcessId());
  }

  // The peer's next line that starts with `prefix` (earlier ones skipped); "" at its end.
  std::string Expect(const std::string& prefix) {
    // Skipped lines are gone for good, so calls must follow the order in which the peer reports.
    for (;;) {
      std::string line = peer_->ReadLine();
      if (line.empty() || line.starts_with(prefix)) return line;
    }
  }

  // Declared before the peer, so it is constructed first and destroyed after it.
  ScopedMachine machine_;
  std::unique_ptr<ChildProcess> peer_;
  HWND window_ = nullptr, tree_ = nullptr, list_ = nullptr;
};

TEST_F(CrossProcessControls, TreeOfThePeerIsReadAndAnItemSelectedByItsText) {
  // Items under a collapsed parent are listed too. A parent is given as an index into this list:
  // "V820 Backup" at 2 has parent 0, "Cards" at 3 is at the root and has -1.
  std::vector<TreeItemInfo> items = ReadTreeItems(tree_);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, u"Printers");
  EXPECT_EQ(items[2].text, u"V820 Backup");
  EXPECT_EQ(items[2].parent, 0);
  EXPECT_EQ(items[3].parent, -1);
  EXPECT_FALSE(items[0].expanded);

  ASSERT_TRUE(SelectTreeItem(tree_, u"V820 Backup"));
  // The focus may select the first item before the click selects this one.
  EXPECT_EQ(Expect("tree V820"), "tree V820 Backup");
  // The first list is a snapshot; a new read is needed to see that the selection also expanded the
  // parent.
  items = ReadTreeItems(tree_);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].expanded);
  EXPECT_TRUE(items[2].selected);
  EXPECT_FALSE(SelectTreeItem(tree_, u"No Such Item"));
}

TEST_F(CrossProcessControls, ListOfThePeerIsReadAndACellClicked) {
  EXPECT_EQ(ListRowCount(list_), 3);
  EXPECT_EQ(ListCellText(list_, 1, 1), u"Printing");
  EXPECT_EQ(ListHeaderItemCount(list_), 2);
  EXPECT_EQ(ListColumnWidths(list_), (std::vector<int>{100, 100}));
  const RECT header = ListHeaderRect(list_);
  EXPECT_GT(header.bottom, header.top);

  ASSERT_TRUE(ClickListCell(list_, 2, 0));
  EXPECT_EQ(Expect("list"), "list 2");
  EXPECT_EQ(ListSelectedRows(list_), std::vector<int>{2});
  // The list has rows 0 to 2, so row 7 must be refused.
  EXPECT_FALSE(ClickListCell(list_, 7, 0));
}

TEST_F(CrossProcessControls, FileDialogOfThePeerIsReadAndAnswered) {
  const auto folder = winplat::HostPath(u"C:\\Cards");
  ASSERT_TRUE(folder);
  std::filesystem::create_directories(*folder);

  // Posted, not sent: the peer handles this message by running the modal dialog, so a send would
  // block the very thread that has to answer it.
  ASSERT_TRUE(PostMessageW(window_, WM_APP + 1, 0, 0));
  std::optional<FileDialogInfo> dialog = WaitForFileDialog();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->save);
  EXPECT_EQ(dialog->title, u"Load Settings");
  ASSERT_EQ(dialog->filters.size(), 2u);
  EXPECT_EQ(dialog->filters[0], (FileFilter{u"Config File (*.ccfg)", u"*.ccfg"}));
  EXPECT_EQ(dialog->initialName, u"card.ccfg");
  EXPECT_EQ(dialog->owner, window_);
  EXPECT_TRUE(FileDialogPathEdit(dialog->hwnd));
  EXPECT_TRUE(FileDialogFilterList(dialog->hwnd));

  ASSERT_TRUE(AnswerFileDialog(dialog->hwnd, u"C:\\Cards\\a.ccfg"));
  // The peer prints this after GetOpenFileNameW has returned, so the dialog is already closed when
  // the next checks look for it.
  EXPECT_EQ(Expect("file"), "file C:\\Cards\\a.ccfg");
  EXPECT_TRUE(OpenFileDialogs().empty());
  EXPECT_FALSE(CancelFileDialog(dialog->hwnd));
}

}  // namespace
}  // namespace cross_process
