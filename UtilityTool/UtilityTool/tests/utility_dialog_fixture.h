// The main dialog in this process against the simulated printer in this process: the fixture
// the dialog's tests share, which opens the dialog modally on a thread of its own and drives
// it as a user would.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "resource.h"
#include "utility_dialog.h"
#include "v820sim/printer.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/lists.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/trees.h"
#include "winplat_testing/windows.h"

namespace utility_test {

namespace wt = winplat::testing;
using Bytes = std::vector<uint8_t>;

// Simulated milliseconds: ample for a read of every group on a loaded machine.
inline constexpr DWORD kReadWaitMs = 600000;

// The dialog's DoModal on a thread of its own; a dialog still up at the end is cancelled.
class ModalDialog {
 public:
  explicit ModalDialog(const char16_t* printer)
      : dialog_(std::make_unique<CV820UtilityToolDlg>(printer)),
        state_(dialog_->State()),
        thread_([this] {
          result_ = dialog_->DoModal();
          done_ = true;
        }) {}
  ~ModalDialog() { Close(); }

  void Close() {
    if (!thread_.joinable()) return;
    if (HWND hwnd = state_->dialog) PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    thread_.join();
    dialog_.reset();
    state_->WaitForWorkers();
  }
  UtilityDialogState& State() { return *state_; }
  std::shared_ptr<UtilityDialogState> SharedState() const { return state_; }
  // The list rows marked editable, read while the dialog's thread is idle.
  std::vector<int> EditableRows() {
    std::vector<int> rows;
    HWND list = wt::FindControl(state_->dialog, IDC_SUB_ITEM_LIST);
    const int count = wt::ListRowCount(list);
    wt::WaitIdle(list);
    for (int row = 0; row < count; ++row)
      if (dialog_->SubItemList()->IsRowEditable(row)) rows.push_back(row);
    return rows;
  }
  bool Done() const { return done_; }

 private:
  std::unique_ptr<CV820UtilityToolDlg> dialog_;
  std::shared_ptr<UtilityDialogState> state_;
  std::atomic<INT_PTR> result_{-2};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

inline bool StartsWith(const Bytes& command, const Bytes& prefix) {
  return command.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), command.begin());
}

inline Bytes GroupRead(uint16_t code) {
  return {0x1C, 0x72, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
}

inline Bytes ModePacket(uint8_t n) {
  return {0x1D, 0x1A, 0x1B, 0x1C, 0x1D, 'M', 'O', 'D', 'E', n};
}

// The position of the first command that begins with `prefix`, or -1.
inline int IndexOf(const std::vector<Bytes>& commands, const Bytes& prefix) {
  for (size_t i = 0; i < commands.size(); ++i)
    if (StartsWith(commands[i], prefix)) return static_cast<int>(i);
  return -1;
}

class UtilityDialogTest : public ::testing::Test {
 protected:
  // A printer on USB ("V820") and on TCP/IP ("V820 TCP") served by one simulated V820.
  void Attach(const char* address, int ribbon) {
    v820sim::PrinterConfig config;
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    config.identity[10] = static_cast<uint8_t>(ribbon);
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start());
    wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = u"V820", .port = u"USB001"});
    const std::u16string tcpPort = u"IP_" + std::u16string(address, address + std::strlen(address));
    wt::AddTcpIpPort(tcpPort, address);
    // The search for the printer's network interface is a broadcast.
    wt::SetBroadcastAddress(address);
    wt::AddPrinter({.name = u"V820 TCP", .port = tcpPort});
  }

  HWND Open(const char16_t* printer) {
    dialog_ = std::make_unique<ModalDialog>(printer);
    // The dialog shows after its identity read, which may wait for the printer's time-outs.
    HWND hwnd = wt::WaitForWindow(std::u16string(printer) + u"_UtilityTool", kReadWaitMs);
    EXPECT_NE(hwnd, nullptr);
    return hwnd;
  }

  // Waits until the read that a selection or the Read button started has ended and the
  // dialog has refilled its list.
  bool WaitForRead(HWND dialog) {
    UtilityDialogState& s = dialog_->State();
    if (WaitForSingleObject(s.ReadDoneEvent, kReadWaitMs) != WAIT_OBJECT_0) return false;
    const DWORD start = GetTickCount();
    while (s.ParameterReadRunning && GetTickCount() - start < kReadWaitMs) Sleep(5);
    return !s.ParameterReadRunning && wt::WaitIdle(dialog);
  }

  bool Select(HWND dialog, const char16_t* mainItem) {
    if (!wt::SelectTreeItem(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE), mainItem)) return false;
    return WaitForRead(dialog);
  }

  static std::vector<std::u16string> Column(HWND dialog, int column) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    std::vector<std::u16string> cells;
    for (int row = 0; row < wt::ListRowCount(list); ++row)
      cells.push_back(wt::ListCellText(list, row, column));
    return cells;
  }

  static std::u16string CellOf(HWND dialog, const std::u16string& item, int column) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    for (int row = 0; row < wt::ListRowCount(list); ++row)
      if (wt::ListCellText(list, row, 0) == item) return wt::ListCellText(list, row, column);
    return u"<no row " + item + u">";
  }

  static bool Enabled(HWND dialog, int id) {
    return wt::ReadControl(wt::FindControl(dialog, id)).enabled;
  }

  // Answers every message box with OK until the read has ended; "caption: text" of each.
  std::vector<std::u16string> AnswerBoxesUntilRead(HWND dialog) {
    std::vector<std::u16string> boxes;
    UtilityDialogState& s = dialog_->State();
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(s.ReadDoneEvent, 0) != WAIT_OBJECT_0 &&
           GetTickCount() - start < kReadWaitMs) {
      if (auto box = wt::WaitForMessageBox(100)) {
        boxes.push_back(box->caption + u": " + box->text);
        wt::AnswerMessageBox(box->hwnd, IDOK);
      }
    }
    EXPECT_TRUE(WaitForRead(dialog));
    return boxes;
  }

  static void SavePicture(HWND dialog, const std::string& name) {
    std::filesystem::create_directories(UTILITY_TEST_PICTURES);
    EXPECT_TRUE(
        wt::SaveWindowPng(dialog, std::string(UTILITY_TEST_PICTURES) + "/" + name + ".png"));
  }

  // The printer answers in real time: a clock much faster than real time would make its
  // answers late for the link's time-outs on a loaded machine. Tests of a silent printer,
  // which only wait for time-outs, run it faster.
  void SilentPrinterClock() {
    clock_.reset();
    clock_.emplace(12);
  }

  // The list row of the item, or -1.
  static int RowOf(HWND dialog, const std::u16string& item) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    for (int row = 0; row < wt::ListRowCount(list); ++row)
      if (wt::ListCellText(list, row, 0) == item) return row;
    return -1;
  }

  // Opens the editor (CEditAbleListCtrl::kEditBoxId or kComboBoxId) of the item's Status
  // cell as a user does: one click selects the row, a second opens the editor.
  static HWND OpenEditor(HWND dialog, const std::u16string& item, int editorId) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    const int row = RowOf(dialog, item);
    if (row < 0 || !wt::ClickListCell(list, row, 1, 2) || !wt::WaitIdle(list, kReadWaitMs))
      return nullptr;
    HWND editor = wt::FindControl(list, editorId);
    // On a row whose editor was open before, the second click lands in the new editor: the
    // user selects the whole text again before typing.
    if (editor && editorId == CEditAbleListCtrl::kEditBoxId) {
      SendMessageW(editor, EM_SETSEL, 0, -1);
      wt::WaitIdle(editor, kReadWaitMs);
    }
    return editor;
  }

  // Chooses the entry of an open combo box editor. (A click on the arrow of the list's combo
  // box editor does not open its list here, so the test API's ChooseComboEntry cannot be used.)
  static bool ChooseOption(HWND combo, const std::u16string& text) {
    const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
    return at >= 0 && SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0) == at &&
           wt::WaitIdle(combo, kReadWaitMs);
  }

  // Clicks Write and answers every message box with OK until the write has ended (the dialog
  // has left its print-job state); "caption: text" of each box.
  std::vector<std::u16string> WriteAndAnswer(HWND dialog) {
    UtilityDialogState& s = dialog_->State();
    ResetEvent(s.PrintJobEndEvent);
    wt::Click(wt::FindControl(dialog, IDC_WRITE));
    std::vector<std::u16string> boxes;
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(s.PrintJobEndEvent, 0) != WAIT_OBJECT_0 &&
           GetTickCount() - start < kReadWaitMs) {
      if (auto box = wt::WaitForMessageBox(100)) {
        boxes.push_back(box->caption + u": " + box->text);
        wt::AnswerMessageBox(box->hwnd, IDOK);
      }
    }
    EXPECT_EQ(WaitForSingleObject(s.PrintJobEndEvent, 0), WAIT_OBJECT_0) << "the write ended";
    EXPECT_TRUE(wt::WaitIdle(dialog, kReadWaitMs));
    return boxes;
  }

  // The commands the printer got from the `from`-th on, but for the status poll's reads,
  // which go on beside every operation.
  std::vector<Bytes> CommandsSince(size_t from) const {
    const std::vector<Bytes> all = printer_->Commands();
    std::vector<Bytes> since;
    for (size_t i = from; i < all.size(); ++i)
      if (!StartsWith(all[i], {0x1C, 0x41, 0x50, 0x00})) since.push_back(all[i]);
    return since;
  }

  // The verify dialog that a click on "Service Mode" opens; null when none opened.
  HWND ClickServiceMode(HWND dialog) {
    wt::Click(wt::FindControl(dialog, IDC_SERVICE_MODE));
    return wt::WaitForWindow(u"Password Verify", kReadWaitMs);
  }

  // Types into a control of a dialog after clicking it.
  static void TypeInto(HWND dialog, int id, const std::u16string& text) {
    HWND edit = wt::FindControl(dialog, id);
    wt::Click(edit);
    wt::TypeText(text);
    EXPECT_TRUE(wt::WaitIdle(edit, kReadWaitMs));
  }

  // Waits until the window is gone and the main dialog has handled what followed.
  static bool WaitGone(HWND window, HWND dialog) {
    const DWORD start = GetTickCount();
    while (IsWindow(window) && GetTickCount() - start < kReadWaitMs) Sleep(5);
    return !IsWindow(window) && wt::WaitIdle(dialog, kReadWaitMs);
  }

  // Service mode through the verify dialog with the printer's password; true once the
  // first read of Service mode has ended.
  bool EnterServiceMode(HWND dialog, const std::u16string& password) {
    HWND verify = ClickServiceMode(dialog);
    if (!verify) return false;
    TypeInto(verify, 1015, password);
    wt::Click(wt::FindControl(verify, IDOK));
    return WaitGone(verify, dialog) && WaitForRead(dialog);
  }

  wt::ScopedMachine machine_;
  std::optional<wt::ScopedClockScale> clock_{std::in_place, 1};
  std::unique_ptr<v820sim::Printer> printer_;
  std::unique_ptr<ModalDialog> dialog_;
};

}  // namespace utility_test
