// The common file dialogs answered as a user answers them: a path typed and Open or Save
// pressed, the boxes they raise answered, or Cancel.
#include <windows.h>
#include <commdlg.h>

#include "ui_thread_end.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/file_dialogs.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/pictures.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace winplat::testing;

// The list holds pairs of label and pattern, each closed by a NUL. The literal's own terminator
// supplies the second NUL in a row that ends the list.
constexpr char16_t kBitmapFilter[] = u"bitmap files(*.bmp)\0*.bmp\0All files (*.*)\0*.*\0";
constexpr char16_t kConfigFilter[] = u"Config File (*.ccfg)\0*.ccfg\0";

// A file dialog run on a thread of its own, owned by a window of that thread.
class DialogRun {
 public:
  // The caller's configure runs here, on the calling thread, after the defaults are set and before
  // the new thread starts. It may write into lpstrFile, which points into file_; file_ must
  // therefore keep its size for the life of the object.
  DialogRun(bool save, std::function<void(OPENFILENAMEW&)> configure, size_t fileChars = 520)
      : file_(fileChars, u'\0') {
    ofn_.lStructSize = sizeof ofn_;
    ofn_.lpstrFile = file_.data();
    ofn_.nMaxFile = static_cast<DWORD>(file_.size());
    configure(ofn_);
    // Started last, once ofn_ is complete, because the new thread uses the members at once and
    // without a lock.
    thread_ = std::thread([this, save] {
      // Published first, since Join waits for this id before it does anything else.
      threadId_ = GetCurrentThreadId();
      owner_ = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
      ofn_.hwndOwner = owner_;
      result_ = save ? GetSaveFileNameW(&ofn_) : GetOpenFileNameW(&ofn_);
      // The extended error belongs to the calling thread, so it has to be fetched here and not
      // from the test's thread.
      error_ = CommDlgExtendedError();
      // Recorded now because the window is gone one line later and can no longer be asked.
      ownerEnabledAfter_ = IsWindowEnabled(owner_) != FALSE;
      DestroyWindow(owner_);
      // Set last, after the plain members are written. The result, the error and the owner's final
      // state are meant to be read after Join.
      ended_ = true;
    });
  }
  // A test that failed half-way leaves no dialog or box behind to wait for.
  ~DialogRun() { Join(); }

  // The destructor calls this again after a test has already joined, so it must remain callable
  // twice; the second call just returns the stored result.
  BOOL Join() {
    // The thread's id is known once it runs.
    WaitUntil([this] { return threadId_.load() != 0; });
    ui_thread_end::Join(thread_, threadId_, [this] { return ended_.load(); });
    return result_;
  }
  bool Ended() const { return ended_; }
  DWORD Error() const { return error_; }
  HWND Owner() const { return owner_; }
  bool OwnerEnabledAfter() const { return ownerEnabledAfter_; }
  const OPENFILENAMEW& Ofn() const { return ofn_; }
  // Stops at the first NUL, so it gives the chosen path and not the whole buffer.
  std::u16string File() const { return std::u16string(file_.c_str()); }

 private:
  std::u16string file_;
  OPENFILENAMEW ofn_ = {};
  std::atomic<HWND> owner_{nullptr};
  // The starting values of this and error_ are not ones a normal run leaves behind, so a thread
  // that never got as far as the call shows up in the comparisons.
  BOOL result_ = -1;
  DWORD error_ = 0xDEAD;
  bool ownerEnabledAfter_ = false;
  std::atomic<DWORD> threadId_{0};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

class FileDialogs : public ::testing::Test {
 protected:
  // CreateDirectoryW fails on an existing folder, so this also requires that the machine starts
  // without C:\Cards. The folder and its two empty files are what the tests open, overwrite or
  // miss.
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Cards", nullptr));
    Touch(u"C:\\Cards\\front.bmp");
    Touch(u"C:\\Cards\\V820.ccfg");
  }
  static void Touch(const char16_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  // The next file dialog, or a failed test.
  static FileDialogInfo Dialog() {
    auto info = WaitForFileDialog();
    EXPECT_TRUE(info.has_value());
    // An empty description keeps the test running to its own assertions instead of reading an
    // empty optional.
    return info.value_or(FileDialogInfo{});
  }
  // The next message box: its text, answered with the button.
  static std::u16string AnswerBox(int button, std::u16string* caption = nullptr) {
    auto box = WaitForMessageBox();
    // No expected text equals this one, so a box that does not appear fails the caller's
    // comparison with a readable message.
    if (!box) return u"<no box>";
    if (caption) *caption = box->caption;
    EXPECT_TRUE(AnswerMessageBox(box->hwnd, button));
    return box->text;
  }

  // As a fixture member it outlives the DialogRun objects in the test bodies, which join their
  // threads before the machine goes away.
  ScopedMachine machine_;
};

TEST_F(FileDialogs, OpenTakesATypedPathAndShowsWhatItWasGiven) {
  DialogRun run(false, [](OPENFILENAMEW& ofn) {
    ofn.lpstrFilter = kBitmapFilter;
    // The structure counts filters from 1, while the harness counts from 0. The 1 given here is
    // read back as index 0, and choosing entry 1 later leaves 2 in the structure.
    ofn.nFilterIndex = 1;
    ofn.lpstrInitialDir = u"C:\\Cards";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOLONGNAMES;
  });
  const FileDialogInfo info = Dialog();
  EXPECT_FALSE(info.save);
  EXPECT_EQ(info.title, u"Open");
  EXPECT_EQ(WindowText(info.hwnd), u"Open");
  EXPECT_EQ(info.filters, (std::vector<FileFilter>{{u"bitmap files(*.bmp)", u"*.bmp"},
                                                   {u"All files (*.*)", u"*.*"}}));
  EXPECT_EQ(info.filterIndex, 0);
  EXPECT_EQ(info.folder, u"C:\\Cards");
  EXPECT_EQ(info.owner, run.Owner());
  EXPECT_FALSE(IsWindowEnabled(run.Owner())) << "the owner is disabled while the dialog is up";
  EXPECT_EQ(FocusOf(info.hwnd), FileDialogPathEdit(info.hwnd));
  EXPECT_EQ(ReadControl(FileDialogFilterList(info.hwnd)).entries,
            (std::vector<std::u16string>{u"bitmap files(*.bmp)", u"All files (*.*)"}));

  // A folder typed is opened; a name is then taken from it. The open dialog ignores
  // OFN_OVERWRITEPROMPT.
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"Z:\\"));
  // Answering with a folder changes the shown folder and leaves the dialog open, so further
  // answers go to the same window.
  EXPECT_EQ(FileDialogFolder(info.hwnd), u"Z:\\");
  EXPECT_FALSE(run.Ended());
  ASSERT_TRUE(ChooseComboEntry(FileDialogFilterList(info.hwnd), 1));
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"C:\\Cards"));
  // A bare name is completed with the folder opened just before, which gives C:\Cards\front.bmp.
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"front.bmp"));
  ASSERT_TRUE(run.Join());
  EXPECT_TRUE(OpenMessageBoxes().empty());
  EXPECT_EQ(run.Error(), 0u);
  EXPECT_TRUE(run.OwnerEnabledAfter());
  EXPECT_EQ(run.File(), u"C:\\Cards\\front.bmp");
  // "C:\Cards\" has nine characters, so the name starts at index 9; "front" and the dot fill 9 to
  // 14, and the extension starts at 15.
  EXPECT_EQ(run.Ofn().nFileOffset, 9);
  EXPECT_EQ(run.Ofn().nFileExtension, 15);
  EXPECT_EQ(run.Ofn().nFilterIndex, 2u);
}

TEST_F(FileDialogs, TheDefaultExtensionIsAddedToANameWithout) {
  struct Case {
    const char16_t* typed;
    const char16_t* chosen;
    bool different;  // OFN_EXTENSIONDIFFERENT
  };
  // A name without an extension gets the default one. Another extension is kept and reported
  // through the flag, and the third case shows that outer blanks are dropped and that the
  // extension is compared without regard to case.
  for (const Case& c : {Case{u"mine", u"C:\\Cards\\mine.ccfg", false},
                        Case{u"C:\\Cards\\other.txt", u"C:\\Cards\\other.txt", true},
                        Case{u"  spaced.CCFG ", u"C:\\Cards\\spaced.CCFG", false}}) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    DialogRun run(true, [](OPENFILENAMEW& ofn) {
      ofn.lpstrFilter = kConfigFilter;
      ofn.lpstrDefExt = u"ccfg";
      // The size taken from the literal includes its NUL. The path is 18 characters long, well
      // within the default buffer, and the dialog splits it into its starting folder and name.
      std::memcpy(ofn.lpstrFile, u"C:\\Cards\\V820.ccfg", sizeof(u"C:\\Cards\\V820.ccfg"));
      ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    });
    const FileDialogInfo info = Dialog();
    EXPECT_TRUE(info.save);
    EXPECT_EQ(info.title, u"Save As");
    EXPECT_EQ(info.initialName, u"V820.ccfg");
    EXPECT_EQ(info.folder, u"C:\\Cards") << "the folder of the initial file";
    EXPECT_EQ(WindowText(FileDialogPathEdit(info.hwnd)), u"V820.ccfg");
    ASSERT_TRUE(AnswerFileDialog(info.hwnd, c.typed));
    ASSERT_TRUE(run.Join());
    EXPECT_EQ(run.File(), c.chosen);
    // The dialog writes its finding back into the same Flags field that carried the request.
    EXPECT_EQ((run.Ofn().Flags & OFN_EXTENSIONDIFFERENT) != 0, c.different);
  }
}

TEST_F(FileDialogs, PathMustExistChecksOnlyTheFolder) {
  DialogRun run(false, [](OPENFILENAMEW& ofn) {
    ofn.lpstrFilter = kBitmapFilter;
    ofn.lpstrTitle = u"Choose a picture";
    ofn.Flags = OFN_PATHMUSTEXIST;
  });
  const FileDialogInfo info = Dialog();
  EXPECT_EQ(info.title, u"Choose a picture");
  // The typed folder does not exist, which is the one thing OFN_PATHMUSTEXIST refuses here.
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"C:\\Nowhere\\x.bmp"));
  std::u16string caption;
  EXPECT_EQ(AnswerBox(IDOK, &caption),
            u"C:\\Nowhere\\x.bmp\nPath does not exist.\nCheck the path and try again.");
  EXPECT_EQ(caption, u"Choose a picture");
  EXPECT_FALSE(run.Ended());
  // A file that is not there, in a folder that is, is taken; Enter in the edit chooses it.
  EXPECT_EQ(FocusOf(info.hwnd), FileDialogPathEdit(info.hwnd)) << "the focus is back on the edit";
  // Selects the refused path left in the edit, so that the typed text replaces it instead of being
  // inserted into it.
  SendMessageW(FileDialogPathEdit(info.hwnd), EM_SETSEL, 0, -1);
  TypeText(u"C:\\Cards\\new.bmp");
  SendKey(VK_RETURN);
  ASSERT_TRUE(run.Join());
  EXPECT_EQ(run.File(), u"C:\\Cards\\new.bmp");
}

TEST_F(FileDialogs, FileMustExist) {
  DialogRun run(false, [](OPENFILENAMEW& ofn) {
    ofn.lpstrInitialDir = u"C:\\Cards";
    ofn.Flags = OFN_FILEMUSTEXIST;
  });
  // One dialog serves four answers: a refusal raises a box, and once that is dismissed the dialog
  // waits for the next name.
  const FileDialogInfo info = Dialog();
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"back.bmp"));
  EXPECT_EQ(AnswerBox(IDOK), u"back.bmp\nFile not found.\nCheck the file name and try again.");
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"C:\\Missing\\back.bmp"));
  EXPECT_EQ(AnswerBox(IDOK),
            u"C:\\Missing\\back.bmp\nPath does not exist.\nCheck the path and try again.")
      << "the folder is checked first";
  // A vertical bar cannot occur in a Windows file name, so this is refused for its form and not as
  // a missing file.
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"a|b.bmp"));
  EXPECT_EQ(AnswerBox(IDOK), u"a|b.bmp\nThe file name is not valid.");
  EXPECT_FALSE(run.Ended());
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"front.bmp"));
  ASSERT_TRUE(run.Join());
  EXPECT_EQ(run.File(), u"C:\\Cards\\front.bmp");
}

TEST_F(FileDialogs, OverwritePromptAnsweredNoThenYes) {
  DialogRun run(true, [](OPENFILENAMEW& ofn) {
    ofn.lpstrFilter = kConfigFilter;
    ofn.lpstrDefExt = u"ccfg";
    ofn.lpstrInitialDir = u"C:\\Cards";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER;
  });
  const FileDialogInfo info = Dialog();
  // The default extension is added before the check for an existing file; otherwise "V820" would
  // match nothing and no question would come.
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"V820"));
  std::u16string caption;
  EXPECT_EQ(AnswerBox(IDNO, &caption), u"V820.ccfg already exists.\nDo you want to replace it?");
  EXPECT_EQ(caption, u"Confirm Save As");
  // Lets the dialog work off the No before the check that it is still open.
  ASSERT_TRUE(WaitIdle(info.hwnd));
  EXPECT_FALSE(run.Ended()) << "No keeps the dialog open";
  ASSERT_TRUE(AnswerFileDialog(info.hwnd, u"V820.ccfg"));
  EXPECT_EQ(AnswerBox(IDYES), u"V820.ccfg already exists.\nDo you want to replace it?");
  ASSERT_TRUE(run.Join());
  EXPECT_EQ(run.File(), u"C:\\Cards\\V820.ccfg");
  // A new name asks nothing.
  DialogRun fresh(true, [](OPENFILENAMEW& ofn) {
    ofn.lpstrInitialDir = u"C:\\Cards";
    ofn.Flags = OFN_OVERWRITEPROMPT;
  });
  ASSERT_TRUE(AnswerFileDialog(Dialog().hwnd, u"fresh.ccfg"));
  ASSERT_TRUE(fresh.Join());
  // Checked after Join, when a question about the new name would have had to appear already.
  EXPECT_TRUE(OpenMessageBoxes().empty());
}

TEST_F(FileDialogs, CancelGivesFalseWithoutError) {
  DialogRun run(false, [](OPENFILENAMEW& ofn) {
    // The shorter structure size of the older interface must be accepted as well as the full one.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    std::memcpy(ofn.lpstrFile, u"start.bmp", sizeof(u"start.bmp"));
  });
  const FileDialogInfo info = Dialog();
  EXPECT_EQ(info.initialName, u"start.bmp");
  ASSERT_TRUE(CancelFileDialog(info.hwnd));
  EXPECT_FALSE(run.Join());
  // Cancel and a failure both return FALSE; the zero extended error is what marks this as a
  // cancel.
  EXPECT_EQ(run.Error(), 0u);
  // Cancelling leaves the caller's buffer as it was filled before the call.
  EXPECT_EQ(run.File(), u"start.bmp");
  EXPECT_TRUE(OpenFileDialogs().empty());
}

TEST_F(FileDialogs, AShortBufferGetsTheSizeNeeded) {
  // Ten characters cannot take the path, although the dialog itself works as usual and the failure
  // shows just when the path is handed back.
  DialogRun run(
      false, [](OPENFILENAMEW&) {}, 10);
  ASSERT_TRUE(AnswerFileDialog(Dialog().hwnd, u"C:\\Cards\\front.bmp"));
  EXPECT_FALSE(run.Join());
  EXPECT_EQ(run.Error(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On this error the first WORD of the buffer holds the needed length instead of text, so it is
  // copied out as a number. The path has 18 characters and the NUL makes 19.
  WORD needed = 0;
  std::memcpy(&needed, run.Ofn().lpstrFile, sizeof needed);
  EXPECT_EQ(needed, 19) << "the characters of the path and its NUL";
}

TEST(FileDialogErrors, BadStructuresFailAtOnce) {
  ScopedMachine machine;
  WCHAR file[16] = {};
  struct Case {
    DWORD size;
    WCHAR* file;
    DWORD chars;
    DWORD error;
  };
  // Two sizes that are not accepted come first, then a missing buffer and one of length zero. The
  // calls run on the test's thread, which relies on the refusal coming before a dialog opens,
  // since a dialog would block here.
  for (const Case& c : {Case{76, file, 16, CDERR_STRUCTSIZE},
                        Case{sizeof(OPENFILENAMEW) + 8, file, 16, CDERR_STRUCTSIZE},
                        Case{sizeof(OPENFILENAMEW), nullptr, 16, CDERR_INITIALIZATION},
                        Case{sizeof(OPENFILENAMEW), file, 0, CDERR_INITIALIZATION}}) {
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = c.size;
    ofn.lpstrFile = c.file;
    ofn.nMaxFile = c.chars;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    // The save call is given the same structure, which shows that both calls check alike.
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
  EXPECT_TRUE(OpenFileDialogs().empty());
}

TEST_F(FileDialogs, Picture) {
  DialogRun run(true, [](OPENFILENAMEW& ofn) {
    ofn.lpstrFilter = kConfigFilter;
    ofn.lpstrDefExt = u"ccfg";
    std::memcpy(ofn.lpstrFile, u"C:\\Cards\\V820.ccfg", sizeof(u"C:\\Cards\\V820.ccfg"));
  });
  // Writes the dialog's appearance to a PNG file. The test requires that saving works and compares
  // no pixels.
  const FileDialogInfo info = Dialog();
  ASSERT_TRUE(
      SaveWindowPng(info.hwnd, winplat::testing::TestPicturePath("file_dialog.png").string()));
  ASSERT_TRUE(CancelFileDialog(info.hwnd));
  EXPECT_FALSE(run.Join());
}

}  // namespace
