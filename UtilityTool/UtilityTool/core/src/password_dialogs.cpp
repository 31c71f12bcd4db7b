/*
 * Asks for a printer's password and lets the user change it, in two modal dialogs. Both check
 * typed text through ComparePrinterPassword, which reads the password from the printer and
 * compares it on this side. The verify dialog closes with IDOK on a match and can open the change
 * dialog, which checks the old password before it writes the new one. The owner must set
 * printerName before a dialog runs, as it selects the printer to open. Password buffers handled
 * here are overwritten with zeros before they are released.
 */
#include "password_dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link_messages.h"
#include "printercomm/command_builder.h"
#include "printercomm/printer_port.h"
#include <wide_string.h>

namespace {

// Serves both as the character limit of the edits and as the byte size of the field sent to the
// printer.
constexpr int kPasswordLength = 6;
constexpr WORD kPasswordRead = 0x82;
constexpr WORD kPasswordWrite = 0x0D;
// The reply's two-byte data length sits just before this, at bytes 3 and 4.
constexpr DWORD kReplyDataStart = 5;

constexpr const WCHAR* kEmptyPassword = TEXT("Input a empty password. Input again please !");
constexpr const WCHAR* kWrongPassword = TEXT("Input a wrong password. Input again please !");
constexpr const WCHAR* kWrongOldPassword =
    TEXT("The old password inputed is wrong. Input again please.");
constexpr const WCHAR* kSixBytes = TEXT("Input a 6 byte length password please");
constexpr const WCHAR* kDifferent =
    TEXT("The two new passwords inputed are different. Input again please. ");

// Clears memory that held a password in a way the compiler keeps.
void Wipe(void* data, std::size_t size) {
  // Stores through a volatile pointer must be carried out, even though nothing reads the memory
  // afterwards.
  volatile auto* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

void Wipe(std::string& text) {
  // The bytes go first, because clear() resets the length but need not erase the characters.
  Wipe(text.data(), text.size());
  text.clear();
}

void Wipe(WideString& text) {
  // The size is in bytes, so the character count is scaled: 6 characters make 12 bytes.
  Wipe(text.data(), text.size() * sizeof(WCHAR));
  text.clear();
}

void Wipe(CString& text) {
  const int length = text.GetLength();
  if (length > 0) {
    Wipe(text.GetBuffer(), static_cast<std::size_t>(length) * sizeof(WCHAR));
    // Gives the string its length back as 0 after the direct write through GetBuffer.
    text.ReleaseBuffer(0);
  }
  text.Empty();
}

void ShowError(CWnd& owner, const WCHAR* text) {
  owner.MessageBox(text, kErrorCaption, MB_OK | MB_ICONERROR);
}

// Reads the printer's password and compares it with the typed text, whole and case-sensitive.
int ComparePrinterPassword(CWnd& owner, const CString& printerName, const CString& typed,
                           const WCHAR* wrongMessage) {
  // No message here: both dialogs reject an empty entry with their own text before they call.
  if (typed.IsEmpty()) return 0;
  BYTE* command = nullptr;
  DWORD commandLength = 0;
  if (BuildPrinterCommand(kDataReadCommand, kPasswordRead, nullptr, 0, &command, &commandLength) <=
      0)
    return 0;
  // Copied into a vector so that the builder's array can be freed at once and the returns below
  // have nothing to release.
  std::vector<BYTE> commandBytes(command, command + commandLength);
  delete[] command;

  printercomm::PrinterPort port;
  HANDLE link = INVALID_HANDLE_VALUE;
  printercomm::PortKind kind = printercomm::PortKindNone;
  if (!port.OpenByPrinterName(printerName, &link, &kind, 0, 0)) {
    ShowError(owner, kConnectionText);
    return 0;
  }
  BYTE* reply = nullptr;
  DWORD replyLength = 0;
  const int received =
      port.Exchange(&link, kind, commandBytes.data(), commandLength, &reply, &replyLength);
  std::vector<BYTE> replyBytes;
  if (reply) {
    // Keeps the smaller of the two lengths; a result of zero or less keeps nothing.
    replyBytes.assign(reply, reply + (received > 0 ? std::min<DWORD>(replyLength, received) : 0));
    Wipe(reply, replyLength);
    delete[] reply;
  }
  // Stays 0 unless the texts match. An empty reply with a result other than -1 enters none of the
  // branches below, so it returns 0 without a message.
  int result = 0;
  if (received == -1) {
    ShowError(owner, kConnectionText);
  } else if (replyBytes.size() == 1 && replyBytes[0] == 'E') {
    ShowError(owner, kBusyText);
  } else if (replyBytes.size() > kReplyDataStart) {
    // The data length, bounded by the bytes that came; the text ends at its first zero byte.
    const DWORD stated = static_cast<DWORD>(replyBytes[3] | replyBytes[4] << 8);
    // A reply of 11 bytes stating 6 gives 6; one of 9 bytes stating 6 gives 4. The branch
    // condition ensures at least one data byte, so the subtraction cannot wrap.
    const DWORD length =
        std::min<DWORD>(stated, static_cast<DWORD>(replyBytes.size() - kReplyDataStart));
    const BYTE* data = replyBytes.data() + kReplyDataStart;
    // Drops zero padding: four characters followed by two zero bytes give a length of 4.
    const DWORD textLength = static_cast<DWORD>(std::find(data, data + length, 0) - data);
    WideString printerText;
    if (textLength > 0) {
      const auto* narrow = reinterpret_cast<const char*>(data);
      // The first call, with no buffer, returns the size needed; the second fills it. Passing the
      // length explicitly keeps a terminator out of the result, which would spoil the comparison.
      const int wide = MultiByteToWideChar(CP_ACP, 0, narrow, static_cast<int>(textLength),
                                           nullptr, 0);
      if (wide > 0) {
        printerText.resize(static_cast<std::size_t>(wide));
        MultiByteToWideChar(CP_ACP, 0, narrow, static_cast<int>(textLength), printerText.data(),
                            wide);
      }
    }
    const WideString typedText(static_cast<LPCWSTR>(typed),
                                   static_cast<std::size_t>(typed.GetLength()));
    // An empty printer text, from a leading zero byte or a failed conversion, counts as wrong.
    if (!printerText.empty() && printerText == typedText) {
      result = 1;
    } else {
      ShowError(owner, wrongMessage);
    }
    Wipe(printerText);
  } else if (!replyBytes.empty()) {
    // A reply too short to hold a password cannot match.
    ShowError(owner, wrongMessage);
  }
  // The raw reply holds the password too, so it is cleared after every outcome, including an
  // error.
  Wipe(replyBytes.data(), replyBytes.size());
  return result;
}

}  // namespace

// --- CDlgPasswordVerify ---

IMPLEMENT_DYNAMIC(CDlgPasswordVerify, CDialog)

BEGIN_MESSAGE_MAP(CDlgPasswordVerify, CDialog)
  ON_BN_CLICKED(IDOK, &CDlgPasswordVerify::OnBnClickedOk)
  ON_NOTIFY(NM_CLICK, CDlgPasswordVerify::kChangeLinkId,
            &CDlgPasswordVerify::OnNMClickChangePassword)
END_MESSAGE_MAP()

CDlgPasswordVerify::CDlgPasswordVerify(CWnd* parent) : CDialog(IDD, parent) {}

CDlgPasswordVerify::~CDlgPasswordVerify() { Wipe(password_); }

void CDlgPasswordVerify::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPasswordEditId, passwordEdit_);
}

BOOL CDlgPasswordVerify::OnInitDialog() {
  // The base call must come first: it runs DoDataExchange, which attaches passwordEdit_ to its
  // window.
  CDialog::OnInitDialog();
  SetWindowText(TEXT("Password Verify"));
  SetDlgItemText(kPasswordLabelId, TEXT("Password:"));
  passwordEdit_.SetCueBanner(kSixBytes);
  passwordEdit_.SetLimitText(kPasswordLength);
  SetDlgItemText(kChangeLinkId, TEXT("<a>Change Password</a>"));
  SetDlgItemText(IDOK, TEXT("OK"));
  SetDlgItemText(IDCANCEL, TEXT("Cancel"));
  return TRUE;
}

// Reads the entry and closes the dialog on a match alone; after a failure it stays open for
// another try. The typed copy is wiped right after the check, before the result is acted on.
void CDlgPasswordVerify::OnBnClickedOk() {
  UpdateData(TRUE);
  passwordEdit_.GetWindowText(password_);
  if (password_.IsEmpty()) {
    ShowError(*this, kEmptyPassword);
    return;
  }
  const int verified = VerifyPassword(password_);
  Wipe(password_);
  if (verified == 1) EndDialog(IDOK);
}

int CDlgPasswordVerify::VerifyPassword(const CString& typed) {
  return ComparePrinterPassword(*this, printerName, typed, kWrongPassword);
}

// Handles Enter and Escape before the dialog manager sees them. Enter therefore verifies whichever
// control has the focus, and returning TRUE keeps the key from being processed a second time.
BOOL CDlgPasswordVerify::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    OnBnClickedOk();
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CDlgPasswordVerify::OnNMClickChangePassword(NMHDR*, LRESULT* result) {
  CChangePasswordDlg change(this);
  // Set before DoModal, because the new dialog contacts the printer by this name.
  change.printerName = printerName;
  change.DoModal();
  // A changed password does not verify the operator: it is typed here again.
  passwordEdit_.SetFocus();
  *result = 0;
}

// --- CChangePasswordDlg ---

IMPLEMENT_DYNAMIC(CChangePasswordDlg, CDialog)

BEGIN_MESSAGE_MAP(CChangePasswordDlg, CDialog)
END_MESSAGE_MAP()

CChangePasswordDlg::CChangePasswordDlg(CWnd* parent) : CDialog(IDD, parent) {}

// The members keep their text after a refused entry, so closing by Cancel can leave passwords here
// for the destructor to wipe.
CChangePasswordDlg::~CChangePasswordDlg() {
  Wipe(oldPassword_);
  Wipe(newPassword_);
  Wipe(confirmPassword_);
}

void CChangePasswordDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kOldEditId, oldEdit_);
  DDX_Control(dx, kNewEditId, newEdit_);
  DDX_Control(dx, kConfirmEditId, confirmEdit_);
  // The text exchange fills the three strings when OnOK calls UpdateData(TRUE).
  DDX_Text(dx, kOldEditId, oldPassword_);
  DDX_Text(dx, kNewEditId, newPassword_);
  DDX_Text(dx, kConfirmEditId, confirmPassword_);
}

BOOL CChangePasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(TEXT("Change Password"));
  SetDlgItemText(kOldLabelId, TEXT("Old Password:"));
  SetDlgItemText(kNewLabelId, TEXT("New Password:"));
  SetDlgItemText(kConfirmLabelId, TEXT("Confirm New Password:"));
  oldEdit_.SetCueBanner(TEXT("Input the old password"));
  newEdit_.SetCueBanner(TEXT("Input the new password(6 byte lenght)"));
  confirmEdit_.SetCueBanner(TEXT("Input the new password again(6 byte lenght)"));
  for (CEdit* edit : {&oldEdit_, &newEdit_, &confirmEdit_}) edit->SetLimitText(kPasswordLength);
  SetDlgItemText(IDOK, TEXT("OK"));
  SetDlgItemText(IDCANCEL, TEXT("Cancel"));
  return TRUE;
}

// Local checks run first, so the printer is not contacted for an empty, short or mismatched entry.
// The && order matters: the new password is written only once the old one has matched. The base
// OnOK is not called, since it would close the dialog after a failure too.
void CChangePasswordDlg::OnOK() {
  UpdateData(TRUE);
  if (oldPassword_.IsEmpty() || newPassword_.IsEmpty() || confirmPassword_.IsEmpty()) {
    ShowError(*this, kEmptyPassword);
  } else if (newPassword_.GetLength() != kPasswordLength ||
             confirmPassword_.GetLength() != kPasswordLength) {
    ShowError(*this, kSixBytes);
  } else if (newPassword_ != confirmPassword_) {
    ShowError(*this, kDifferent);
  } else if (CheckOldPassword(oldPassword_) == 1 && WriteNewPassword(newPassword_) == 1) {
    Wipe(oldPassword_);
    Wipe(newPassword_);
    Wipe(confirmPassword_);
    EndDialog(IDOK);
  }
}

int CChangePasswordDlg::CheckOldPassword(const CString& typed) {
  return ComparePrinterPassword(*this, printerName, typed, kWrongOldPassword);
}

// Converts the text to the system's ANSI code page and sends it as a fixed six-byte field. A
// result of 1 means the write did not report -1; no reply is read.
int CChangePasswordDlg::WriteNewPassword(const CString& typed) {
  if (typed.IsEmpty()) return 0;
  BYTE field[kPasswordLength] = {};
  // Allows four bytes for each character, so six characters get a buffer of 24.
  std::string narrow(static_cast<std::size_t>(typed.GetLength()) * 4, '\0');
  const int size = WideCharToMultiByte(CP_ACP, 0, typed, typed.GetLength(), narrow.data(),
                                       static_cast<int>(narrow.size()), nullptr, nullptr);
  // Copies no more than the field holds; six ASCII characters give a size of 6 and fill it
  // exactly.
  std::copy_n(narrow.data(), std::clamp(size, 0, kPasswordLength), field);
  Wipe(narrow);
  BYTE* command = nullptr;
  DWORD commandLength = 0;
  const int built =
      BuildPrinterCommand(kDataWriteCommand, kPasswordWrite, field, sizeof field, &command,
                          &commandLength);
  // The builder is done with the field, so this copy is cleared before the early return.
  Wipe(field, sizeof field);
  if (built <= 0) return 0;
  printercomm::PrinterPort port;
  HANDLE link = INVALID_HANDLE_VALUE;
  printercomm::PortKind kind = printercomm::PortKindNone;
  int result = 0;
  if (!port.OpenByPrinterName(printerName, &link, &kind, 0, 0)) {
    ShowError(*this, kConnectionText);
  } else {
    DWORD written = 0;
    if (port.WriteAndClose(&link, kind, command, commandLength, &written) == -1)
      ShowError(*this, kConnectionText);
    else
      result = 1;
  }
  // The command carries the new password, so it is cleared before its memory is freed, whether or
  // not the port opened.
  Wipe(command, commandLength);
  delete[] command;
  return result;
}
