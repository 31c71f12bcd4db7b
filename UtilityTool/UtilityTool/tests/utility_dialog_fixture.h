// The main dialog in this process against the simulated printer in this process: the fixture
// the dialog's tests share, which opens the dialog modally on a thread of its own and drives
// it as a user would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modal_dialog.h"
#include "password_dialog_ids.h"
#include "printercomm/identity_block.h"
#include "resource.h"
#include "utility_dialog.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/lists.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"
#include "winplat_testing/pictures.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/trees.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/windows.h"
#include <wide_string.h>

namespace utility_test {

// The message boxes a step answered, "caption: text" each.
using Boxes = std::vector<WideString>;

// The tests' clock: the link's waits that must not run out, the 1000 ms wait for a USB reply
// and for the network search's answer, keep half a second of real time. Under the thread
// sanitizer on a loaded machine the printer's replies came later than that: there they keep
// their whole second.
#if defined(__SANITIZE_THREAD__)
inline constexpr double kClockScale = 1;
#else
inline constexpr double kClockScale = 2;
#endif
// The clock of the phases with a silent printer, which wait for the link's time-outs only.
inline constexpr double kSilentClockScale = 40;

inline Bytes GroupRead(uint16_t code) {
  return {0x1C, 0x72, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
}

// The position of the first command that begins with `prefix`, or -1.
inline int IndexOf(const std::vector<Bytes>& commands, const Bytes& prefix) {
  for (size_t i = 0; i < commands.size(); ++i)
    if (StartsWith(commands[i], prefix)) return static_cast<int>(i);
  return -1;
}

class UtilityDialogTest : public ::testing::Test {
 protected:
  // A printer on USB ("V820") and on TCP/IP ("V820 TCP") served by one simulated V820 at a
  // loopback address of this test's own; false when the printer cannot serve.
  [[nodiscard]] bool Attach(int ribbon) {
    address_ = wt::FreeLoopbackAddress();
    v820sim::PrinterConfig config;
    config.address = address_;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printercomm::IdentityBlockIn(config.identity.data()).ribbonType = static_cast<BYTE>(ribbon);
    printer_ = std::make_unique<v820sim::Printer>(config);
    if (!printer_->Start()) {
      ADD_FAILURE() << "the simulated printer cannot serve at " << address_;
      return false;
    }
    wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001")});
    const WideString tcpPort = TEXT("IP_") + WideString(address_.begin(), address_.end());
    wt::AddTcpIpPort(tcpPort, address_);
    // The search for the printer's network interface is a broadcast.
    wt::SetBroadcastAddress(address_);
    wt::AddPrinter({.name = TEXT("V820 TCP"), .port = tcpPort});
    return true;
  }

  // The dialog as the program opens it; null when it did not show. It shows after its
  // identity read, which may wait for the printer's time-outs.
  [[nodiscard]] HWND Open(const WCHAR* printer) {
    dialog_ = std::make_unique<ModalDialog>(printer);
    HWND hwnd = wt::WaitForWindow(WideString(printer) + TEXT("_UtilityTool"), WaitMs());
    if (!hwnd) ADD_FAILURE() << "the dialog did not show";
    return hwnd;
  }

  // The dialog once the reads it starts have ended: the first focus's read of every group and
  // the customer characters' read beside it. Null when it did not show or a read did not end.
  [[nodiscard]] HWND OpenAndRead(const WCHAR* printer) {
    HWND hwnd = Open(printer);
    if (!hwnd) return nullptr;
    UtilityDialogState& s = dialog_->State();
    if (WaitForSingleObject(s.CustomerCharactersEndEvent.Get(), WaitMs()) != WAIT_OBJECT_0 ||
        !wt::WaitUntil([&] { return !s.CustomerCharactersRunning; }, WaitMs())) {
      ADD_FAILURE() << "the customer characters' read did not end";
      return nullptr;
    }
    if (!WaitForRead(hwnd)) {
      ADD_FAILURE() << "the first read did not end";
      return nullptr;
    }
    return hwnd;
  }

  // Sets the clock's scale from now on.
  void SetClock(double scale) {
    clock_.reset();
    clock_.emplace(scale);
  }

  // Waits until the read that a selection or the Read button started has ended and the
  // dialog has refilled its list.
  [[nodiscard]] bool WaitForRead(HWND dialog) {
    UtilityDialogState& s = dialog_->State();
    return WaitForSingleObject(s.ReadDoneEvent.Get(), WaitMs()) == WAIT_OBJECT_0 &&
           wt::WaitUntil([&] { return !s.ParameterReadRunning; }, WaitMs()) &&
           wt::WaitIdle(dialog, WaitMs());
  }

  [[nodiscard]] bool Select(HWND dialog, const WCHAR* mainItem) {
    if (!wt::SelectTreeItem(wt::FindControl(dialog, IDC_MAIN_ITEM_TREE), mainItem, WaitMs()))
      return false;
    return WaitForRead(dialog);
  }

  static std::vector<WideString> Column(HWND dialog, int column) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    std::vector<WideString> cells;
    for (int row = 0; row < wt::ListRowCount(list); ++row)
      cells.push_back(wt::ListCellText(list, row, column));
    return cells;
  }

  static WideString CellOf(HWND dialog, const WideString& item, int column) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    for (int row = 0; row < wt::ListRowCount(list); ++row)
      if (wt::ListCellText(list, row, 0) == item) return wt::ListCellText(list, row, column);
    return TEXT("<no row ") + item + TEXT(">");
  }

  static bool Enabled(HWND dialog, int id) {
    return wt::ReadControl(wt::FindControl(dialog, id)).enabled;
  }

  // Answers every message box with OK until `ended` holds; the boxes, or nothing when it did
  // not hold in time.
  static std::optional<Boxes> AnswerBoxesUntil(const std::function<bool()>& ended) {
    Boxes boxes;
    const DWORD start = GetTickCount();
    const DWORD bound = WaitMs();
    while (!ended()) {
      if (GetTickCount() - start >= bound) return std::nullopt;
      if (auto box = wt::WaitForMessageBox(100)) {
        boxes.push_back(box->caption + TEXT(": ") + box->text);
        wt::AnswerMessageBox(box->hwnd, IDOK);
      }
    }
    return boxes;
  }

  // Answers every message box with OK until the read has ended; nothing when it did not end.
  std::optional<Boxes> AnswerBoxesUntilRead(HWND dialog) {
    UtilityDialogState& s = dialog_->State();
    std::optional<Boxes> boxes = AnswerBoxesUntil(
        [&] { return WaitForSingleObject(s.ReadDoneEvent.Get(), 0) == WAIT_OBJECT_0; });
    if (!boxes || !WaitForRead(dialog)) return std::nullopt;
    return boxes;
  }

  static void SavePicture(HWND dialog, const std::string& name) {
    EXPECT_TRUE(wt::SaveWindowPng(dialog, wt::TestPicturePath(name + ".png").string())) << name;
  }

  // The list row of the item, or -1.
  static int RowOf(HWND dialog, const WideString& item) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    for (int row = 0; row < wt::ListRowCount(list); ++row)
      if (wt::ListCellText(list, row, 0) == item) return row;
    return -1;
  }

  // Opens the editor (CEditAbleListCtrl::kEditBoxId or kComboBoxId) of the item's Status
  // cell as a user does: one click selects the row, a second opens the editor.
  [[nodiscard]] static HWND OpenEditor(HWND dialog, const WideString& item, int editorId) {
    HWND list = wt::FindControl(dialog, IDC_SUB_ITEM_LIST);
    const int row = RowOf(dialog, item);
    if (row < 0 || !wt::ClickListCell(list, row, 1, 2) || !wt::WaitIdle(list, WaitMs()))
      return nullptr;
    HWND editor = wt::FindControl(list, editorId);
    // On a row whose editor was open before, the second click lands in the new editor: the
    // user selects the whole text again before typing.
    if (editor && editorId == CEditAbleListCtrl::kEditBoxId) {
      SendMessageW(editor, EM_SETSEL, 0, -1);
      if (!wt::WaitIdle(editor, WaitMs())) return nullptr;
    }
    return editor;
  }

  // Chooses the entry of an open combo box editor. (A click on the arrow of the list's combo
  // box editor does not open its list here, so the test API's ChooseComboEntry cannot be used.)
  [[nodiscard]] static bool ChooseOption(HWND combo, const WideString& text) {
    const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
    return at >= 0 && SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0) == at &&
           wt::WaitIdle(combo, WaitMs());
  }

  // Clicks Write; the number of workers ended before, for WriteEnded.
  int ClickWrite(HWND dialog) {
    UtilityDialogState& s = dialog_->State();
    const int ended = s.EndedWorkers();
    ResetEvent(s.PrintJobEndEvent.Get());
    wt::Click(wt::FindControl(dialog, IDC_WRITE));
    return ended;
  }

  // The write that ClickWrite started has ended: the dialog has left its print-job state and
  // the write's worker has ended.
  bool WriteEnded(int endedBefore) {
    UtilityDialogState& s = dialog_->State();
    return WaitForSingleObject(s.PrintJobEndEvent.Get(), 0) == WAIT_OBJECT_0 &&
           s.EndedWorkers() > endedBefore;
  }

  // Clicks Write and answers every message box with OK until the write has ended and the
  // dialog has handled what followed. The boxes, or nothing when the write did not end.
  std::optional<Boxes> WriteAndAnswer(HWND dialog) {
    const int ended = ClickWrite(dialog);
    std::optional<Boxes> boxes = AnswerBoxesUntil([&] { return WriteEnded(ended); });
    if (!boxes || !wt::WaitIdle(dialog, WaitMs())) return std::nullopt;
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
  [[nodiscard]] static HWND ClickServiceMode(HWND dialog) {
    wt::Click(wt::FindControl(dialog, IDC_SERVICE_MODE));
    return wt::WaitForWindow(TEXT("Password Verify"), WaitMs());
  }

  // Types into a control of a dialog after clicking it; false when it did not take the text
  // in time.
  [[nodiscard]] static bool TypeInto(HWND dialog, int id, const WideString& text) {
    HWND edit = wt::FindControl(dialog, id);
    wt::Click(edit);
    wt::TypeText(text);
    return wt::WaitIdle(edit, WaitMs());
  }

  // Waits until the window is gone and the main dialog has handled what followed.
  [[nodiscard]] static bool WaitGone(HWND window, HWND dialog) {
    return wt::WaitUntil([&] { return !IsWindow(window); }, WaitMs()) &&
           wt::WaitIdle(dialog, WaitMs());
  }

  // Service mode through the verify dialog with the printer's password; true once the
  // first read of Service mode has ended.
  [[nodiscard]] bool EnterServiceMode(HWND dialog, const WideString& password) {
    HWND verify = ClickServiceMode(dialog);
    if (!verify || !TypeInto(verify, IDC_PASSWORD_EDIT, password)) return false;
    wt::Click(wt::FindControl(verify, IDOK));
    return WaitGone(verify, dialog) && WaitForRead(dialog);
  }

  wt::ScopedMachine machine_;
  std::optional<wt::ScopedClockScale> clock_{std::in_place, kClockScale};
  std::string address_;
  std::unique_ptr<v820sim::Printer> printer_;
  std::unique_ptr<ModalDialog> dialog_;
};

}  // namespace utility_test
