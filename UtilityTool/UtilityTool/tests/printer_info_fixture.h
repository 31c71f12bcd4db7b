// The main dialog in this process against the simulated printer in this process, for the
// Printer Info box, the utility pipe and the maintenance buttons.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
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

namespace printer_info_test {

namespace wt = winplat::testing;
using Bytes = std::vector<uint8_t>;

// Simulated milliseconds: ample for any wait of these tests on a loaded machine.
inline constexpr DWORD kWaitMs = 600000;

// A text for a test's failure message; characters beyond ASCII as '?'.
inline std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

inline bool StartsWith(const Bytes& command, const Bytes& prefix) {
  return command.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), command.begin());
}

inline Bytes ModePacket(uint8_t n) {
  return {0x1D, 0x1A, 0x1B, 0x1C, 0x1D, 'M', 'O', 'D', 'E', n};
}

inline const Bytes kStatusRead = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};

// Positions of the commands that begin with `prefix`, from `from` on.
inline std::vector<size_t> PositionsOf(const std::vector<Bytes>& commands, const Bytes& prefix,
                                       size_t from = 0) {
  std::vector<size_t> found;
  for (size_t i = from; i < commands.size(); ++i)
    if (StartsWith(commands[i], prefix)) found.push_back(i);
  return found;
}

// Waits on the one clock until `done` holds; false on time-out.
template <typename Condition>
bool WaitUntil(Condition done, DWORD timeoutMs = kWaitMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

// The dialog's DoModal on a thread of its own; a dialog still up at the end is cancelled.
class ModalDialog {
 public:
  explicit ModalDialog(const char16_t* printer)
      : dialog_(std::make_unique<CV820UtilityToolDlg>(printer)),
        state_(dialog_->State()),
        info_(dialog_->Info()),
        thread_([this] {
          dialog_->DoModal();
          done_ = true;
        }) {}
  ~ModalDialog() { Close(); }

  void Close() {
    if (!thread_.joinable()) return;
    if (HWND hwnd = state_->dialog; hwnd && !done_) PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    thread_.join();
    dialog_.reset();
    state_->WaitForWorkers();
  }
  UtilityDialogState& State() { return *state_; }
  const std::shared_ptr<UtilityDialogState>& SharedState() const { return state_; }
  PrinterInfoState& Info() { return *info_; }
  bool Done() const { return done_; }

 private:
  std::unique_ptr<CV820UtilityToolDlg> dialog_;
  std::shared_ptr<UtilityDialogState> state_;
  std::shared_ptr<PrinterInfoState> info_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// One connection to the utility pipe, as the print path's sender would make it.
class PipeClient {
 public:
  // Opens the pipe, waiting for the server (bounded); false when it never could.
  bool Open(const std::u16string& name) {
    const DWORD start = GetTickCount();
    for (;;) {
      pipe_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          0, nullptr);
      if (pipe_ != INVALID_HANDLE_VALUE) break;
      if (GetTickCount() - start > kWaitMs) return false;
      if (GetLastError() == ERROR_PIPE_BUSY)
        WaitNamedPipeW(name.c_str(), 1000);
      else
        Sleep(10);
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    return SetNamedPipeHandleState(pipe_, &mode, nullptr, nullptr);
  }
  ~PipeClient() {
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  bool Send(const std::u16string& message) {
    DWORD written = 0;
    const auto bytes = static_cast<DWORD>(message.size() * sizeof(char16_t));
    return WriteFile(pipe_, message.data(), bytes, &written, nullptr) && written == bytes;
  }
  // One reply message, or nothing when the server ended the connection without one.
  std::optional<Bytes> Reply() {
    Bytes reply(8192);
    DWORD read = 0;
    if (!ReadFile(pipe_, reply.data(), static_cast<DWORD>(reply.size()), &read, nullptr))
      return std::nullopt;
    reply.resize(read);
    return reply;
  }
  // Waits until the server has served the connection and let it go.
  bool WaitServed() { return !Reply().has_value(); }

 private:
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

class PrinterInfoTest : public ::testing::Test {
 protected:
  // A printer on USB ("V820") and on TCP/IP ("V820 TCP") served by one simulated V820.
  void Attach(const char* address, v820sim::PrinterConfig config = {}) {
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start());
    usbDevice_ = wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = u"V820", .port = u"USB001"});
    const std::u16string tcpPort = u"IP_" + std::u16string(address, address + std::strlen(address));
    wt::AddTcpIpPort(tcpPort, address);
    wt::SetBroadcastAddress(address);
    wt::AddPrinter({.name = u"V820 TCP", .port = tcpPort});
  }

  // The status-text file in the machine's system folder.
  void WriteStatusTexts(const std::string& lines) {
    const std::filesystem::path system = machine_.Root() / "c" / "Windows" / "System32";
    std::filesystem::create_directories(system);
    std::ofstream(system / "TLV820StatusStr.ini") << "[English]\r\n" << lines;
  }

  HWND Open(const char16_t* printer) {
    dialog_ = std::make_unique<ModalDialog>(printer);
    HWND hwnd = wt::WaitForWindow(std::u16string(printer) + u"_UtilityTool", kWaitMs);
    EXPECT_NE(hwnd, nullptr);
    return hwnd;
  }

  // Waits until the first read and the start's status poll and customer-characters read
  // have ended and the dialog is idle.
  bool WaitForStart(HWND dialog) {
    UtilityDialogState& s = dialog_->State();
    if (WaitForSingleObject(s.ReadDoneEvent, kWaitMs) != WAIT_OBJECT_0) return false;
    return WaitUntil([&] {
             return !s.ParameterReadRunning && !s.CustomerCharactersRunning &&
                    Text(dialog, IDC_HEAD_TEMP) != u"" && Enabled(dialog, IDC_READ);
           }) &&
           wt::WaitIdle(dialog);
  }

  // Waits until the read that a selection or a button started has ended.
  bool WaitForRead(HWND dialog) {
    UtilityDialogState& s = dialog_->State();
    if (WaitForSingleObject(s.ReadDoneEvent, kWaitMs) != WAIT_OBJECT_0) return false;
    return WaitUntil([&] { return !s.ParameterReadRunning; }) && wt::WaitIdle(dialog);
  }

  // Service mode through the verify dialog with the printer's password; true once the
  // first read of Service mode has ended.
  bool EnterServiceMode(HWND dialog, const std::u16string& password) {
    ResetEvent(dialog_->State().ReadDoneEvent);
    wt::Click(wt::FindControl(dialog, IDC_SERVICE_MODE));
    HWND verify = wt::WaitForWindow(u"Password Verify", kWaitMs);
    if (!verify) return false;
    wt::Click(wt::FindControl(verify, 1015));
    wt::TypeText(password);
    wt::Click(wt::FindControl(verify, IDOK));
    if (!WaitUntil([&] { return !IsWindow(verify); })) return false;
    return WaitForRead(dialog);
  }

  static std::u16string Text(HWND dialog, int id) {
    return wt::WindowText(wt::FindControl(dialog, id));
  }
  static bool Enabled(HWND dialog, int id) {
    return wt::ReadControl(wt::FindControl(dialog, id)).enabled;
  }
  static bool Visible(HWND dialog, int id) {
    return wt::ReadControl(wt::FindControl(dialog, id)).visible;
  }
  static bool WaitForText(HWND dialog, int id, const std::u16string& text) {
    return WaitUntil([&] { return Text(dialog, id) == text; });
  }

  // "caption: text" of the next message box, answered with OK.
  static std::u16string AnswerBox(DWORD timeoutMs = kWaitMs) {
    std::optional<wt::MessageBoxInfo> box = wt::WaitForMessageBox(timeoutMs);
    if (!box) return u"<no box>";
    wt::AnswerMessageBox(box->hwnd, IDOK);
    return box->caption + u": " + box->text;
  }

  static void SavePicture(HWND dialog, const std::string& name) {
    std::filesystem::create_directories(UTILITY_TEST_PICTURES);
    EXPECT_TRUE(
        wt::SaveWindowPng(dialog, std::string(UTILITY_TEST_PICTURES) + "/" + name + ".png"));
  }

  wt::ScopedMachine machine_;
  std::optional<wt::ScopedClockScale> clock_{std::in_place, 1};
  std::unique_ptr<v820sim::Printer> printer_;
  std::string usbDevice_;
  std::unique_ptr<ModalDialog> dialog_;
};

}  // namespace printer_info_test
