// Export Config and Import Config in the main dialog, and "Write all config" after an import.
#include "utility_dialog_fixture.h"

#include <cstring>

#include "winplat_testing/file_dialogs.h"

namespace {

using namespace utility_test;

// These groups stand in the file's order, each filling 32 bytes from offset 17. Group 0x5000 is
// second, so its data begins at 17 + 32 = 49. The write order checked later is a different one.
constexpr uint16_t kUserFileGroups[] = {0x5002, 0x5000, 0x4700, 0x5200, 0x4300, 0x4800, 0x4D04};

// Returns an empty result when the open or the read fails. One read of at most 4096 bytes is made,
// so a longer file would come back cut off.
Bytes ReadWholeFile(const WCHAR* path) {
  const UniqueFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  Bytes bytes(4096);
  DWORD got = 0;
  const BOOL ok =
      ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  bytes.resize(ok ? got : 0);
  return bytes;
}

bool WriteWholeFile(const WCHAR* path, const Bytes& bytes) {
  const UniqueFileHandle file(
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // A write that stores fewer bytes than asked counts as a failure, so a test cannot go on with a
  // truncated file.
  return ok && written == bytes.size();
}

// The group codes of the group writes among the commands, in order.
std::vector<uint16_t> WrittenGroups(const std::vector<Bytes>& commands) {
  std::vector<uint16_t> groups;
  // The length is checked before the bytes are indexed. The code is stored high byte first: 0x50,
  // 0x00 gives 0x5000.
  for (const Bytes& c : commands)
    if (c.size() >= 4 && c[0] == 0x1C && c[1] == 0x77)
      groups.push_back(static_cast<uint16_t>(c[2] << 8 | c[3]));
  return groups;
}

class ConfigFilesDialogTest : public UtilityDialogTest {
 protected:
  // Clicks the button and answers its file dialog with the path.
  bool ChooseFile(HWND dialog, int button, const WCHAR* path, bool save) {
    wt::Click(wt::FindControl(dialog, button));
    auto file = wt::WaitForFileDialog(WaitMs());
    if (!file) return false;
    // These checks do not stop the method on a mismatch, so the file dialog is still answered and
    // does not stay open over the main dialog.
    EXPECT_EQ(file->save, save);
    EXPECT_EQ(file->initialName, TEXT("V820.ccfg"));
    EXPECT_EQ(file->filters,
              (std::vector<wt::FileFilter>{{TEXT("Config File (*.ccfg)"), TEXT("*.ccfg")}}));
    // Waiting for the main dialog to go idle as well lets the caller check its state and the file
    // straight after.
    return wt::AnswerFileDialog(file->hwnd, path) && WaitGone(file->hwnd, dialog);
  }
};

TEST_F(ConfigFilesDialogTest, ExportedFileImportsBackAndWriteAllConfigSendsItsGroups) {
  ASSERT_TRUE(Attach(0));
  // CreateDirectoryW fails on a directory that exists already, so each test needs to start without
  // this one.
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Configs"), nullptr));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  UtilityDialogState& s = dialog_->State();

  ASSERT_TRUE(ChooseFile(dialog, IDC_EXPORT_CONFIG, TEXT("C:\\Configs\\printer.ccfg"), true));
  const Bytes exported = ReadWholeFile(TEXT("C:\\Configs\\printer.ccfg"));
  // The size is 17 bytes of header, 7 groups of 32 bytes and 512 bytes of tail: 17 + 224 + 512 =
  // 753.
  ASSERT_EQ(exported.size(), 753u);
  EXPECT_EQ(exported[0], 'C');
  // Twelve bytes are compared: the eleven characters and the terminating zero, at offsets 1 to 12.
  EXPECT_EQ(std::memcmp(&exported[1], "PELNOR V820", 12), 0) << "with its terminator";
  for (size_t i = 0; i < std::size(kUserFileGroups); ++i) {
    const ParameterGroupBlock& block = s.model.Group(kUserFileGroups[i]);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 32, exported.begin() + 17 + 32 * i))
        << std::hex << kUserFileGroups[i];
  }
  EXPECT_EQ(exported[17 + 32 + 1], 1) << "the printer's Buzzer ON";
  // The tail begins where the seventh group ends, at 17 + 7 * 32 = 241, and is all zeros.
  EXPECT_EQ(Bytes(exported.begin() + 241, exported.end()), Bytes(512, 0));

  // Refused: a byte short, and a Service-mode file.
  Bytes edited = exported;
  edited[17 + 32 + 1] = 0;   // Buzzer OFF
  edited[17 + 32 + 6] = 15;  // Sleep Mode 15 min
  ASSERT_TRUE(WriteWholeFile(TEXT("C:\\Configs\\edited.ccfg"), edited));
  ASSERT_TRUE(
      WriteWholeFile(TEXT("C:\\Configs\\short.ccfg"), Bytes(edited.begin(), edited.end() - 1)));
  // The name matches here, but the first byte is 'S' instead of 'C' and the size is 32 bytes below
  // the 753 of a user file.
  Bytes service(721, 0);
  service[0] = 'S';
  std::memcpy(&service[1], "PELNOR V820", 12);
  ASSERT_TRUE(WriteWholeFile(TEXT("C:\\Configs\\service.scfg"), service));
  for (const WCHAR* refused :
       {TEXT("C:\\Configs\\short.ccfg"), TEXT("C:\\Configs\\service.scfg")}) {
    // ChooseFile is not used for a refused file, because a message box follows the file dialog and
    // has to be answered before the main dialog can settle.
    wt::Click(wt::FindControl(dialog, IDC_IMPORT_CONFIG));
    auto file = wt::WaitForFileDialog(WaitMs());
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(wt::AnswerFileDialog(file->hwnd, refused));
    auto box = wt::WaitForMessageBox(WaitMs());
    ASSERT_TRUE(box.has_value()) << "refused";
    EXPECT_EQ(box->caption, TEXT("TLV820 UtilityTool"));
    EXPECT_EQ(box->text, TEXT("Please import correctd config file."));
    wt::AnswerMessageBox(box->hwnd, IDOK);
    ASSERT_TRUE(wt::WaitIdle(dialog, WaitMs()));
    EXPECT_EQ(s.configImported, 0);
    EXPECT_FALSE(Enabled(dialog, IDC_WRITE_ALL_CONFIG));
  }

  ASSERT_TRUE(ChooseFile(dialog, IDC_IMPORT_CONFIG, TEXT("C:\\Configs\\edited.ccfg"), false));
  EXPECT_EQ(s.configImported, 1);
  EXPECT_TRUE(Enabled(dialog, IDC_WRITE_ALL_CONFIG));
  EXPECT_TRUE(Enabled(dialog, IDC_WRITE_PRESENT_CONFIG));
  // The mask carries one bit for each of the seven groups in the file, 0x200801E2 in all. Bit 0x2
  // belongs to group 0x5000 and 0x20000000 to group 0x4D04.
  EXPECT_EQ(s.importMask, 0x2u | 0x80000 | 0x20000000 | 0x20 | 0x40 | 0x100 | 0x80);
  // With a file imported a selection only lists the rows: the imported values show.
  const size_t beforeSelection = printer_->Commands().size();
  // The tree is driven directly because the fixture's Select goes on to wait for a read, and here
  // none may start.
  ASSERT_TRUE(wt::SelectTreeItem(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE), TEXT("Printer Setup"),
                                 WaitMs()));
  ASSERT_TRUE(wt::WaitIdle(dialog, WaitMs()));
  EXPECT_EQ(CellOf(dialog, TEXT("Buzzer"), 1), TEXT("OFF"));
  EXPECT_EQ(CellOf(dialog, TEXT("Sleep Mode"), 1), TEXT("15"));
  EXPECT_TRUE(CommandsSince(beforeSelection).empty()) << "no read";
  SavePicture(dialog, "usb-imported-config");

  const size_t before = printer_->Commands().size();
  // An empty list of boxes differs from no value: the write has to end in time and also raise no
  // message.
  ASSERT_EQ(WriteAndAnswer(dialog), Boxes{});
  const std::vector<Bytes> sent = CommandsSince(before);
  EXPECT_EQ(WrittenGroups(sent),
            (std::vector<uint16_t>{0x5000, 0x5002, 0x5200, 0x4300, 0x4700, 0x4800, 0x4D04}));
  const int write = IndexOf(sent, {0x1C, 0x77, 0x50, 0x00});
  // A missing command gives -1, which must be stopped here before it is converted to an index.
  ASSERT_GE(write, 0);
  // The group's 32 bytes lie at offsets 49 to 80 of the file and follow an 8-byte header in the
  // write command.
  EXPECT_TRUE(std::equal(edited.begin() + 17 + 32, edited.begin() + 17 + 64,
                         sent[static_cast<size_t>(write)].begin() + 8))
      << "the file's group 5000";
  EXPECT_EQ(s.configImported, 0) << "a write forgets the import";
  EXPECT_EQ(s.importMask, 0u);
  EXPECT_FALSE(Enabled(dialog, IDC_WRITE_ALL_CONFIG));
  EXPECT_EQ(CellOf(dialog, TEXT("Buzzer"), 1), TEXT("OFF")) << "read back from the printer";
  EXPECT_TRUE(printer_->ProtocolErrors().empty());

  // A cancelled export writes nothing but has forgotten the import already.
  ASSERT_TRUE(ChooseFile(dialog, IDC_IMPORT_CONFIG, TEXT("C:\\Configs\\printer.ccfg"), false));
  // The flag has to be set at this point, or the zero expected after the cancelled export would
  // prove nothing.
  ASSERT_EQ(s.configImported, 1);
  wt::Click(wt::FindControl(dialog, IDC_EXPORT_CONFIG));
  auto file = wt::WaitForFileDialog(WaitMs());
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(wt::CancelFileDialog(file->hwnd));
  ASSERT_TRUE(WaitGone(file->hwnd, dialog));
  EXPECT_EQ(s.configImported, 0);
  EXPECT_FALSE(Enabled(dialog, IDC_WRITE_ALL_CONFIG));
  EXPECT_EQ(ReadWholeFile(TEXT("C:\\Configs\\printer.ccfg")), exported);
}

// Groups the printer does not serve hold no printer values: "Write all config" leaves them out.
TEST_F(ConfigFilesDialogTest, WriteAllConfigLeavesOutGroupsThePrinterDoesNotServe) {
  ASSERT_TRUE(Attach(0));
  // Forty zero bytes do not echo the group code that was asked for, so the dialog hides the group.
  // The override must be in place before the first read.
  printer_->SetOverride({.prefix = GroupRead(0x4D04), .reply = Bytes(40, 0)});
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Configs"), nullptr));
  HWND dialog = OpenAndRead(TEXT("V820"));
  ASSERT_NE(dialog, nullptr);
  UtilityDialogState& s = dialog_->State();
  ASSERT_TRUE(s.transfer.HiddenGroupMask & 0x20000000);

  ASSERT_TRUE(ChooseFile(dialog, IDC_EXPORT_CONFIG, TEXT("C:\\Configs\\printer.ccfg"), true));
  ASSERT_TRUE(ChooseFile(dialog, IDC_IMPORT_CONFIG, TEXT("C:\\Configs\\printer.ccfg"), false));
  ASSERT_EQ(s.configImported, 1);
  // The import marks the hidden group all the same. It is therefore the write that leaves the
  // group out, as the six codes below show.
  EXPECT_TRUE(s.importMask & 0x20000000) << "First Transfer Wait is applied";
  const size_t before = printer_->Commands().size();
  ASSERT_EQ(WriteAndAnswer(dialog), Boxes{});
  EXPECT_EQ(WrittenGroups(CommandsSince(before)),
            (std::vector<uint16_t>{0x5000, 0x5002, 0x5200, 0x4300, 0x4700, 0x4800}));
}

}  // namespace
