// The password dialogs driven as an operator drives them, against the simulated printer.
#include "password_dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/pictures.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/windows.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;
using Bytes = std::vector<uint8_t>;

constexpr WCHAR kPrinter[] = TEXT("V820");

class PasswordDialogsTest : public ::testing::Test {
 protected:
  // The printer on USB at an address of the test's own (it serves TCP/IP too).
  void SetUp() override {
    const std::string address = wt::FreeLoopbackAddress();
    v820sim::PrinterConfig config;
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start()) << "no printer at " << address;
    ASSERT_TRUE(printer_->SetPassword("123456"));
    wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = kPrinter, .port = TEXT("USB001")});
    wt::AddPrinter({.name = TEXT("Gone"), .port = TEXT("USB009")});
  }
  // A dialog a failed test left open is cancelled.
  void TearDown() override {
    if (!run_.joinable()) return;
    Cancel();
    run_.join();
  }

  // Runs the verify dialog modally on a thread of its own, as the dialog thread would.
  HWND StartVerify(const WCHAR* printer = kPrinter) {
    run_ = std::thread([this, printer] {
      CDlgPasswordVerify dialog;
      dialog.printerName = printer;
      result_ = static_cast<int>(dialog.DoModal());
      done_ = true;
    });
    return wt::WaitForWindow(TEXT("Password Verify"));
  }
  // The verify dialog's result once it has closed; -1 when it was still open after the wait
  // (it is cancelled then).
  int Finish() {
    if (!run_.joinable()) return -1;
    const bool closed = wt::WaitUntil([this] { return done_.load(); });
    if (!closed) Cancel();
    run_.join();
    return closed ? result_.load() : -1;
  }
  // Answers the dialog thread's message boxes and cancels its dialogs until DoModal returns.
  void Cancel() {
    for (int tries = 0; tries < 10 && !done_; ++tries) {
      for (const wt::MessageBoxInfo& box : wt::OpenMessageBoxes())
        wt::AnswerMessageBox(box.hwnd, IDOK);
      for (const WCHAR* title : {TEXT("Change Password"), TEXT("Password Verify")})
        if (HWND window = wt::FindTopWindow(title)) PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
      wt::WaitUntil([this] { return done_.load(); }, 1000);
    }
  }
  ::testing::AssertionResult Type(HWND dialog, int id, const WideString& text) {
    HWND edit = wt::FindControl(dialog, id);
    if (!edit) return ::testing::AssertionFailure() << "no control " << id;
    wt::Click(edit);
    wt::TypeText(text);
    if (!wt::WaitIdle(edit)) return ::testing::AssertionFailure() << "control " << id << " busy";
    return ::testing::AssertionSuccess();
  }
  // The next message box's text, answered with OK; empty when none opened. The wait is long:
  // a USB exchange may take its full wait on a loaded machine.
  WideString NextMessage() {
    auto box = wt::WaitForMessageBox();
    if (!box) return {};
    EXPECT_EQ(box->caption, TEXT("Error"));
    EXPECT_TRUE(box->flags & MB_ICONERROR);
    wt::AnswerMessageBox(box->hwnd, IDOK);
    return box->text;
  }
  int PasswordReads() {
    int reads = 0;
    for (const Bytes& c : printer_->Commands())
      if (c == Bytes{0x1D, 0x52, 0x82}) ++reads;
    return reads;
  }

  wt::ScopedMachine machine_;
  std::unique_ptr<v820sim::Printer> printer_;
  std::thread run_;
  std::atomic<int> result_{-2};
  std::atomic<bool> done_{false};
};

TEST_F(PasswordDialogsTest, TheTextsAndTheMaskedDigitEdits) {
  HWND dialog = StartVerify();
  ASSERT_NE(dialog, nullptr);
  HWND edit = wt::FindControl(dialog, CDlgPasswordVerify::kPasswordEditId);
  EXPECT_EQ(wt::WindowText(wt::FindControl(dialog, CDlgPasswordVerify::kPasswordLabelId)),
            TEXT("Password:"));
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 6);
  const LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
  EXPECT_TRUE(style & ES_PASSWORD);
  EXPECT_TRUE(style & ES_NUMBER);
  // Only six digits go in.
  ASSERT_TRUE(Type(dialog, CDlgPasswordVerify::kPasswordEditId, TEXT("12ab34567")));
  EXPECT_EQ(wt::WindowText(edit), TEXT("123456"));
  EXPECT_TRUE(
      wt::SaveWindowPng(dialog, wt::TestPicturePath("password_verify_dialog.png").string()));
  wt::SendKey(VK_ESCAPE);  // leaves the utility in User mode
  EXPECT_EQ(Finish(), IDCANCEL);
  EXPECT_EQ(PasswordReads(), 0);
}

TEST_F(PasswordDialogsTest, VerifiesAgainstThePrintersPassword) {
  HWND dialog = StartVerify();
  ASSERT_NE(dialog, nullptr);
  // Empty: nothing is sent.
  wt::Click(wt::FindControl(dialog, IDOK));
  ASSERT_EQ(NextMessage(), TEXT("Input a empty password. Input again please !"));
  EXPECT_EQ(PasswordReads(), 0);
  // Shorter than the printer's, then wrong: the dialog stays.
  ASSERT_TRUE(Type(dialog, CDlgPasswordVerify::kPasswordEditId, TEXT("12345")));
  wt::SendKey(VK_RETURN);
  ASSERT_EQ(NextMessage(), TEXT("Input a wrong password. Input again please !"));
  ASSERT_TRUE(Type(dialog, CDlgPasswordVerify::kPasswordEditId, TEXT("6")));
  printer_->SetFault(v820sim::Fault::Busy);
  wt::Click(wt::FindControl(dialog, IDOK));
  ASSERT_EQ(NextMessage(), TEXT("The printer's interface is busy."));
  // No reply: no message, the dialog stays.
  printer_->SetFault(v820sim::Fault::Silent);
  wt::SendKey(VK_RETURN);
  ASSERT_TRUE(wt::WaitIdle(dialog));
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  EXPECT_TRUE(IsWindow(dialog));
  printer_->SetFault(v820sim::Fault::None);
  wt::SendKey(VK_RETURN);
  EXPECT_EQ(Finish(), IDOK);
  EXPECT_EQ(PasswordReads(), 4);
}

TEST_F(PasswordDialogsTest, APrinterThatCannotBeOpenedIsReported) {
  HWND dialog = StartVerify(TEXT("Gone"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Type(dialog, CDlgPasswordVerify::kPasswordEditId, TEXT("123456")));
  wt::SendKey(VK_RETURN);
  ASSERT_EQ(
      NextMessage(),
      TEXT("The connection is interrupted. Check the cable and printer, then try again later. "));
  wt::Click(wt::FindControl(dialog, IDCANCEL));
  EXPECT_EQ(Finish(), IDCANCEL);
}

TEST_F(PasswordDialogsTest, ChangesThePasswordFromTheLink) {
  HWND dialog = StartVerify();
  ASSERT_NE(dialog, nullptr);
  wt::ClickAt(wt::FindControl(dialog, CDlgPasswordVerify::kChangeLinkId), POINT{12, 6});
  HWND change = wt::WaitForWindow(TEXT("Change Password"));
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(wt::WindowText(wt::FindControl(change, CChangePasswordDlg::kConfirmLabelId)),
            TEXT("Confirm New Password:"));
  EXPECT_TRUE(
      wt::SaveWindowPng(change, wt::TestPicturePath("change_password_dialog.png").string()));
  struct Refusal {
    const WCHAR* old;
    const WCHAR* fresh;
    const WCHAR* confirm;
    const WCHAR* message;
  } refusals[] = {
      {TEXT("123456"), TEXT(""), TEXT(""), TEXT("Input a empty password. Input again please !")},
      {TEXT("123456"), TEXT("65432"), TEXT("65432"), TEXT("Input a 6 byte length password please")},
      {TEXT("123456"), TEXT("654321"), TEXT("654320"),
       TEXT("The two new passwords inputed are different. Input again please. ")},
      {TEXT("111111"), TEXT("654321"), TEXT("654321"),
       TEXT("The old password inputed is wrong. Input again please.")},
  };
  for (const Refusal& r : refusals) {
    for (int id : {CChangePasswordDlg::kOldEditId, CChangePasswordDlg::kNewEditId,
                   CChangePasswordDlg::kConfirmEditId})
      SetDlgItemTextW(change, id, TEXT(""));
    ASSERT_TRUE(Type(change, CChangePasswordDlg::kOldEditId, r.old));
    ASSERT_TRUE(Type(change, CChangePasswordDlg::kNewEditId, r.fresh));
    ASSERT_TRUE(Type(change, CChangePasswordDlg::kConfirmEditId, r.confirm));
    wt::Click(wt::FindControl(change, IDOK));
    ASSERT_EQ(NextMessage(), r.message);
    EXPECT_TRUE(IsWindow(change));
  }
  for (const Bytes& c : printer_->Commands()) EXPECT_NE(c.size() >= 2 ? c[1] : 0, 0x57);
  // The right old password and two equal new ones: written, and the change dialog closes.
  SetDlgItemTextW(change, CChangePasswordDlg::kOldEditId, TEXT(""));
  ASSERT_TRUE(Type(change, CChangePasswordDlg::kOldEditId, TEXT("123456")));
  wt::SendKey(VK_RETURN);
  ASSERT_TRUE(wt::WaitIdle(dialog));
  Bytes write;
  wt::WaitUntil([&] {
    for (const Bytes& c : printer_->Commands())
      if (c.size() >= 3 && c[1] == 0x57 && c[2] == 0x0D) write = c;
    return !write.empty();
  });
  unsigned sum = 0;
  for (int i = 0; i < 9; ++i) sum += write.size() > 8 ? write[i] : 0;
  EXPECT_EQ(write, (Bytes{0x1D, 0x57, 0x0D, '6', '5', '4', '3', '2', '1',
                          static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)}));
  EXPECT_FALSE(IsWindow(change));
  // The new password must still be typed here; the old one no longer verifies.
  ASSERT_TRUE(Type(dialog, CDlgPasswordVerify::kPasswordEditId, TEXT("123456")));
  wt::SendKey(VK_RETURN);
  ASSERT_EQ(NextMessage(), TEXT("Input a wrong password. Input again please !"));
  SetDlgItemTextW(dialog, CDlgPasswordVerify::kPasswordEditId, TEXT(""));
  ASSERT_TRUE(Type(dialog, CDlgPasswordVerify::kPasswordEditId, TEXT("654321")));
  wt::SendKey(VK_RETURN);
  EXPECT_EQ(Finish(), IDOK);
}

}  // namespace
