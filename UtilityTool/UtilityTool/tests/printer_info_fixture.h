// The main dialog in this process against the simulated printer in this process, for the
// Printer Info box, the utility pipe and the maintenance buttons.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "modal_dialog.h"
#include "password_dialog_ids.h"
#include "resource.h"
#include "unique_handle.h"
#include "utility_dialog.h"
#include "utility_services.h"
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

namespace printer_info_test {

using utility_test::Bytes;
using utility_test::ModalDialog;
using utility_test::ModePacket;
using utility_test::StartsWith;
namespace wt = winplat::testing;

// The utility's own pipe for the printer "V820", which a print job's sender writes to.
inline const WideString kPipe =
    WideString(kUtilityPipePrefix) + TEXT("V820") + kUtilityPipeSuffix;

// The tests' clock: the dialog's transactions on USB wait 1000 ms for each answer. At twice the
// speed that keeps half a second of real time for the printer's answer on a loaded machine; the
// thread sanitizer slows the printer's threads so much more that it needs the whole second.
#if defined(__SANITIZE_THREAD__)
inline constexpr double kUsbScale = 1;
#else
inline constexpr double kUsbScale = 2;
#endif
// While the printer restarts it answers nothing: every wait of the package then ends by its
// time-out, and a read of the printer's identity as it comes back (5000 ms) keeps half a second.
inline constexpr double kRestartScale = 10;

// Simulated milliseconds: the test API's ample wait for a loaded machine under a sanitizer, in
// real time at the tests' clock.
inline constexpr DWORD kWaitMs = static_cast<DWORD>(kUsbScale * wt::kTestWaitMs);
// Simulated milliseconds for a wait that spans the package's wait for a restarted printer:
// 5 s, then up to twelve reads of its identity 2 s apart, each waiting up to 5 s for the answer.
inline constexpr DWORD kRestartWaitMs = 100000;

// A bound of `ms` at the tests' clock as simulated milliseconds of a faster one, so that a wait
// on the faster clock has as much real time.
constexpr DWORD AtScale(double scale, DWORD ms) {
  return static_cast<DWORD>(ms * (scale / kUsbScale));
}

// A text for a test's failure message; characters beyond ASCII as '?'.
inline std::string Utf8(const WideString& text) {
  std::string out;
  for (WCHAR c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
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

// The test API's wait with this file's bound.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs) {
  return wt::WaitUntil(condition, timeoutMs);
}

// One connection to the utility pipe, as the print path's sender would make it. A read waits
// at most kWaitMs: it runs on a thread of its own, which shares the connection, so that the
// handle stays open until the server ends the connection when the test has given up on it.
class PipeClient {
 public:
  PipeClient() = default;
  PipeClient(const PipeClient&) = delete;
  PipeClient& operator=(const PipeClient&) = delete;
  ~PipeClient() = default;

  // Opens the pipe, waiting for the server (bounded); false when it never could.
  bool Open(const WideString& name) {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    const bool opened = WaitUntil(
        [&] {
          pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
          if (pipe != INVALID_HANDLE_VALUE) return true;
          if (GetLastError() == ERROR_PIPE_BUSY) WaitNamedPipeW(name.c_str(), 100);
          return false;
        },
        kWaitMs);
    if (!opened) return false;
    connection_->pipe.Reset(pipe);
    DWORD mode = PIPE_READMODE_MESSAGE;
    return SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  }
  bool Send(const WideString& message) {
    DWORD written = 0;
    const auto bytes = static_cast<DWORD>(message.size() * sizeof(WCHAR));
    return WriteFile(connection_->pipe.Get(), message.data(), bytes, &written, nullptr) &&
           written == bytes;
  }
  // One reply message; nothing when the server ended the connection without one, or when
  // neither came in time (a failure).
  std::optional<Bytes> Reply() {
    std::optional<Bytes> reply;
    return Read(&reply) ? reply : std::nullopt;
  }
  // Waits until the server has served the connection and let it go without a reply.
  bool WaitServed() {
    std::optional<Bytes> reply;
    if (!Read(&reply)) return false;
    if (reply) ADD_FAILURE() << "a reply of " << reply->size() << " bytes";
    return !reply;
  }

 private:
  struct Connection {
    std::mutex lock;
    UniqueFileHandle pipe;
    bool reading = false;
    std::atomic<bool> ended{false};
    std::optional<Bytes> reply;
  };

  // False (a failure) when no message came and the connection did not end in time.
  bool Read(std::optional<Bytes>* reply) {
    std::shared_ptr<Connection> c = connection_;
    {
      std::lock_guard<std::mutex> hold(c->lock);
      if (c->reading) {
        ADD_FAILURE() << "the pipe's last read has not ended";
        return false;
      }
      c->reading = true;
      c->ended = false;
    }
    std::thread([c] {
      Bytes message(8192);
      DWORD read = 0;
      const bool got = ReadFile(c->pipe.Get(), message.data(), static_cast<DWORD>(message.size()),
                                &read, nullptr);
      message.resize(read);
      std::lock_guard<std::mutex> hold(c->lock);
      c->reply = got ? std::optional<Bytes>(std::move(message)) : std::nullopt;
      c->reading = false;
      c->ended = true;
    }).detach();
    if (!WaitUntil([&] { return c->ended.load(); }, kWaitMs)) {
      ADD_FAILURE() << "the server neither answered nor let the connection go within " << kWaitMs
                    << " ms of the clock";
      return false;
    }
    std::lock_guard<std::mutex> hold(c->lock);
    *reply = c->reply;
    return true;
  }

  std::shared_ptr<Connection> connection_ = std::make_shared<Connection>();
};

class PrinterInfoTest : public ::testing::Test {
 protected:
  // A printer on USB ("V820") and on TCP/IP ("V820 TCP") served by one simulated V820 at a
  // loopback address of this process's own.
  ::testing::AssertionResult Attach(v820sim::PrinterConfig config = {}) {
    try {
      address_ = wt::FreeLoopbackAddress();
    } catch (const std::exception& e) {
      return ::testing::AssertionFailure() << e.what();
    }
    config.address = address_;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    if (!printer_->Start())
      return ::testing::AssertionFailure()
             << "the simulated printer did not start at " << address_ << " (see its message)";
    usbDevice_ = wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001")});
    const WideString tcpPort = TEXT("IP_") + WideString(address_.begin(), address_.end());
    wt::AddTcpIpPort(tcpPort, address_);
    wt::SetBroadcastAddress(address_);
    wt::AddPrinter({.name = TEXT("V820 TCP"), .port = tcpPort});
    return ::testing::AssertionSuccess();
  }

  // The dialog closes on the tests' clock, whatever clock the test ended on.
  void TearDown() override {
    SetClockScale(kUsbScale);
    dialog_.reset();
  }

  // The clock runs `scale` times as fast from now on; waits begun before keep their end.
  void SetClockScale(double scale) {
    clock_.reset();
    clock_.emplace(scale);
  }

  // Once the printer has begun to restart (or `stop` holds), runs the clock at kRestartScale
  // until the printer answers again, then at kUsbScale. False when neither came in time.
  template <typename Condition>
  ::testing::AssertionResult FastThroughRestart(Condition stop) {
    if (!WaitUntil([&] { return printer_->Restarting() || stop(); }))
      return ::testing::AssertionFailure() << "the printer did not restart";
    if (!printer_->Restarting()) return ::testing::AssertionSuccess();
    SetClockScale(kRestartScale);
    const bool back =
        printer_->WaitUntilAnswering(static_cast<int>(AtScale(kRestartScale, kWaitMs)));
    SetClockScale(kUsbScale);
    if (!back) return ::testing::AssertionFailure() << "the printer did not come back";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult FastThroughRestart() {
    return FastThroughRestart([] { return false; });
  }

  // The status-text file in the machine's system folder.
  void WriteStatusTexts(const std::string& lines) {
    const std::filesystem::path system = machine_.Root() / "c" / "Windows" / "System32";
    std::filesystem::create_directories(system);
    std::ofstream(system / "TLV820StatusStr.ini") << "[English]\r\n" << lines;
  }

  // The dialog on a thread of its own; null (a failure) when its window did not come.
  HWND Open(const WCHAR* printer) {
    dialog_ = std::make_unique<ModalDialog>(printer);
    HWND hwnd = wt::WaitForWindow(WideString(printer) + TEXT("_UtilityTool"), kWaitMs);
    if (!hwnd) ADD_FAILURE() << "no window of the dialog for " << Utf8(printer);
    return hwnd;
  }

  // Waits until the first read and the start's status poll and customer-characters read
  // have ended and the dialog is idle.
  bool WaitForStart(HWND dialog) {
    if (!dialog) return false;
    UtilityDialogState& s = dialog_->State();
    if (WaitForSingleObject(s.ReadDoneEvent.Get(), kWaitMs) != WAIT_OBJECT_0) return false;
    return WaitUntil([&] {
             return !s.ParameterReadRunning && !s.CustomerCharactersRunning &&
                    Text(dialog, IDC_HEAD_TEMP) != TEXT("") && Enabled(dialog, IDC_READ);
           }) &&
           wt::WaitIdle(dialog);
  }

  // Waits until the read that a selection or a button started has ended.
  bool WaitForRead(HWND dialog, DWORD timeoutMs = kWaitMs) {
    UtilityDialogState& s = dialog_->State();
    if (WaitForSingleObject(s.ReadDoneEvent.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    return WaitUntil([&] { return !s.ParameterReadRunning; }) && wt::WaitIdle(dialog);
  }

  // Service mode through the verify dialog with the printer's password; true once the
  // first read of Service mode has ended.
  bool EnterServiceMode(HWND dialog, const WideString& password) {
    ResetEvent(dialog_->State().ReadDoneEvent.Get());
    wt::Click(wt::FindControl(dialog, IDC_SERVICE_MODE));
    HWND verify = wt::WaitForWindow(TEXT("Password Verify"), kWaitMs);
    if (!verify) return false;
    wt::Click(wt::FindControl(verify, IDC_PASSWORD_EDIT));
    wt::TypeText(password);
    wt::Click(wt::FindControl(verify, IDOK));
    if (!WaitUntil([&] { return !IsWindow(verify); })) return false;
    return WaitForRead(dialog);
  }

  static WideString Text(HWND dialog, int id) {
    return wt::WindowText(wt::FindControl(dialog, id));
  }
  static bool Enabled(HWND dialog, int id) {
    return wt::ReadControl(wt::FindControl(dialog, id)).enabled;
  }
  static bool Visible(HWND dialog, int id) {
    return wt::ReadControl(wt::FindControl(dialog, id)).visible;
  }
  static bool WaitForText(HWND dialog, int id, const WideString& text) {
    return WaitUntil([&] { return Text(dialog, id) == text; });
  }

  // "caption: text" of the next message box, answered with OK.
  static WideString AnswerBox(DWORD timeoutMs = kWaitMs) {
    std::optional<wt::MessageBoxInfo> box = wt::WaitForMessageBox(timeoutMs);
    if (!box) return TEXT("<no box>");
    wt::AnswerMessageBox(box->hwnd, IDOK);
    return box->caption + TEXT(": ") + box->text;
  }

  static void SavePicture(HWND dialog, const std::string& name) {
    EXPECT_TRUE(wt::SaveWindowPng(dialog, wt::TestPicturePath(name + ".png").string())) << name;
  }

  wt::ScopedMachine machine_;
  std::optional<wt::ScopedClockScale> clock_{std::in_place, kUsbScale};
  std::string address_;
  std::unique_ptr<v820sim::Printer> printer_;
  std::string usbDevice_;
  std::unique_ptr<ModalDialog> dialog_;
};

}  // namespace printer_info_test
