// The password dialogs driven as an operator drives them, against the simulated printer.
#include "password_dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "v820sim/printer.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/windows.h"

namespace {

namespace wt = winplat::testing;
using Bytes = std::vector<uint8_t>;

constexpr char16_t kPrinter[] = u"V820";

std::filesystem::path PngPath(const char* name) {
  const char* keep = std::getenv("V820_KEEP_PNG");
  return (keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path()) / name;
}

class PasswordDialogsTest : public ::testing::Test {
 protected:
  // An address of each test's own, so that the tests run side by side.
  void Attach(const char* address) {
    v820sim::PrinterConfig config;
    config.address = address;
    config.usb_socket = (machine_.Root() / "usb.sock").string();
    printer_ = std::make_unique<v820sim::Printer>(config);
    ASSERT_TRUE(printer_->Start());
    ASSERT_TRUE(printer_->SetPassword("123456"));
    wt::AddUsbPrinter({.name = "usb", .socket = config.usb_socket, .port_number = 1});
    wt::AddPrinter({.name = kPrinter, .port = u"USB001"});
    wt::AddPrinter({.name = u"Gone", .port = u"USB009"});
  }

  // Runs the verify dialog modally on a thread of its own, as the dialog thread would.
  HWND StartVerify(const char16_t* printer = kPrinter) {
    run_ = std::thread([this, printer] {
      CDlgPasswordVerify dialog;
      dialog.printerName = printer;
      result_ = static_cast<int>(dialog.DoModal());
    });
    return wt::WaitForWindow(u"Password Verify", 30000);
  }
  int Finish() {
    run_.join();
    return result_.load();
  }
  void Type(HWND dialog, int id, const std::u16string& text) {
    HWND edit = wt::FindControl(dialog, id);
    wt::Click(edit);
    wt::TypeText(text);
    ASSERT_TRUE(wt::WaitIdle(edit));
  }
  // The next message box's text, answered with OK; empty when none opened. The wait is long:
  // a USB exchange may take its full wait on a loaded machine.
  std::u16string NextMessage(DWORD timeoutMs = 30000) {
    auto box = wt::WaitForMessageBox(timeoutMs);
    if (!box) return {};
    EXPECT_EQ(box->caption, u"Error");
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
};

TEST_F(PasswordDialogsTest, TheTextsAndTheMaskedDigitEdits) {
  Attach("127.0.53.1");
  HWND dialog = StartVerify();
  ASSERT_NE(dialog, nullptr);
  HWND edit = wt::FindControl(dialog, CDlgPasswordVerify::kPasswordEditId);
  EXPECT_EQ(wt::WindowText(wt::FindControl(dialog, CDlgPasswordVerify::kPasswordLabelId)),
            u"Password:");
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 6);
  const LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
  EXPECT_TRUE(style & ES_PASSWORD);
  EXPECT_TRUE(style & ES_NUMBER);
  // Only six digits go in.
  Type(dialog, CDlgPasswordVerify::kPasswordEditId, u"12ab34567");
  EXPECT_EQ(wt::WindowText(edit), u"123456");
  EXPECT_TRUE(wt::SaveWindowPng(dialog, PngPath("password_verify_dialog.png").string()));
  wt::SendKey(VK_ESCAPE);  // leaves the utility in User mode
  EXPECT_EQ(Finish(), IDCANCEL);
  EXPECT_EQ(PasswordReads(), 0);
}

TEST_F(PasswordDialogsTest, VerifiesAgainstThePrintersPassword) {
  Attach("127.0.53.2");
  HWND dialog = StartVerify();
  ASSERT_NE(dialog, nullptr);
  // Empty: nothing is sent.
  wt::Click(wt::FindControl(dialog, IDOK));
  EXPECT_EQ(NextMessage(), u"Input a empty password. Input again please !");
  EXPECT_EQ(PasswordReads(), 0);
  // Shorter than the printer's, then wrong: the dialog stays.
  Type(dialog, CDlgPasswordVerify::kPasswordEditId, u"12345");
  wt::SendKey(VK_RETURN);
  EXPECT_EQ(NextMessage(), u"Input a wrong password. Input again please !");
  Type(dialog, CDlgPasswordVerify::kPasswordEditId, u"6");
  printer_->SetFault(v820sim::Fault::Busy);
  wt::Click(wt::FindControl(dialog, IDOK));
  EXPECT_EQ(NextMessage(), u"The printer's interface is busy.");
  // No reply: no message, the dialog stays.
  printer_->SetFault(v820sim::Fault::Silent);
  wt::SendKey(VK_RETURN);
  ASSERT_TRUE(wt::WaitIdle(dialog, 30000));
  EXPECT_TRUE(wt::OpenMessageBoxes().empty());
  EXPECT_TRUE(IsWindow(dialog));
  printer_->SetFault(v820sim::Fault::None);
  wt::SendKey(VK_RETURN);
  EXPECT_EQ(Finish(), IDOK);
  EXPECT_EQ(PasswordReads(), 4);
}

TEST_F(PasswordDialogsTest, APrinterThatCannotBeOpenedIsReported) {
  Attach("127.0.53.3");
  HWND dialog = StartVerify(u"Gone");
  ASSERT_NE(dialog, nullptr);
  Type(dialog, CDlgPasswordVerify::kPasswordEditId, u"123456");
  wt::SendKey(VK_RETURN);
  EXPECT_EQ(NextMessage(),
            u"The connection is interrupted. Check the cable and printer, then try again later. ");
  wt::Click(wt::FindControl(dialog, IDCANCEL));
  EXPECT_EQ(Finish(), IDCANCEL);
}

TEST_F(PasswordDialogsTest, ChangesThePasswordFromTheLink) {
  Attach("127.0.53.4");
  HWND dialog = StartVerify();
  ASSERT_NE(dialog, nullptr);
  wt::ClickAt(wt::FindControl(dialog, CDlgPasswordVerify::kChangeLinkId), POINT{12, 6});
  HWND change = wt::WaitForWindow(u"Change Password", 30000);
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(wt::WindowText(wt::FindControl(change, CChangePasswordDlg::kConfirmLabelId)),
            u"Confirm New Password:");
  EXPECT_TRUE(wt::SaveWindowPng(change, PngPath("change_password_dialog.png").string()));
  struct Refusal {
    const char16_t* old;
    const char16_t* fresh;
    const char16_t* confirm;
    const char16_t* message;
  } refusals[] = {
      {u"123456", u"", u"", u"Input a empty password. Input again please !"},
      {u"123456", u"65432", u"65432", u"Input a 6 byte length password please"},
      {u"123456", u"654321", u"654320", u"The two new passwords inputed are different. Input again please. "},
      {u"111111", u"654321", u"654321", u"The old password inputed is wrong. Input again please."},
  };
  for (const Refusal& r : refusals) {
    for (int id : {CChangePasswordDlg::kOldEditId, CChangePasswordDlg::kNewEditId,
                   CChangePasswordDlg::kConfirmEditId})
      SetDlgItemTextW(change, id, u"");
    Type(change, CChangePasswordDlg::kOldEditId, r.old);
    Type(change, CChangePasswordDlg::kNewEditId, r.fresh);
    Type(change, CChangePasswordDlg::kConfirmEditId, r.confirm);
    wt::Click(wt::FindControl(change, IDOK));
    EXPECT_EQ(NextMessage(), r.message);
    EXPECT_TRUE(IsWindow(change));
  }
  for (const Bytes& c : printer_->Commands()) EXPECT_NE(c.size() >= 2 ? c[1] : 0, 0x57);
  // The right old password and two equal new ones: written, and the change dialog closes.
  SetDlgItemTextW(change, CChangePasswordDlg::kOldEditId, u"");
  Type(change, CChangePasswordDlg::kOldEditId, u"123456");
  wt::SendKey(VK_RETURN);
  ASSERT_TRUE(wt::WaitIdle(dialog));
  const ULONGLONG end = GetTickCount64() + 30000;
  Bytes write;
  while (write.empty() && GetTickCount64() < end) {
    for (const Bytes& c : printer_->Commands())
      if (c.size() >= 3 && c[1] == 0x57 && c[2] == 0x0D) write = c;
    if (write.empty()) Sleep(5);
  }
  unsigned sum = 0;
  for (int i = 0; i < 9; ++i) sum += write.size() > 8 ? write[i] : 0;
  EXPECT_EQ(write, (Bytes{0x1D, 0x57, 0x0D, '6', '5', '4', '3', '2', '1',
                          static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)}));
  EXPECT_FALSE(IsWindow(change));
  // The new password must still be typed here; the old one no longer verifies.
  Type(dialog, CDlgPasswordVerify::kPasswordEditId, u"123456");
  wt::SendKey(VK_RETURN);
  EXPECT_EQ(NextMessage(), u"Input a wrong password. Input again please !");
  SetDlgItemTextW(dialog, CDlgPasswordVerify::kPasswordEditId, u"");
  Type(dialog, CDlgPasswordVerify::kPasswordEditId, u"654321");
  wt::SendKey(VK_RETURN);
  EXPECT_EQ(Finish(), IDOK);
}

}  // namespace
