// Dialogs from templates of the module's resources, modal (DoModal: the owner disabled, a
// loop of the class library with PreTranslateMessage) or modeless (Create), and the data
// exchange between a dialog's controls and its members.
#pragma once

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog until EndDialog: its result, or -1 when the dialog cannot be made.
  virtual INT_PTR DoModal();
  // A modeless dialog; it shows when its template is visible.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
  // Binds the controls (UpdateData(FALSE)); TRUE lets the dialog set the first focus.
  virtual BOOL OnInitDialog();
  void EndDialog(int result);
  virtual void OnOK();
  virtual void OnCancel();
  void GotoDlgCtrl(CWnd* control);
  // Keyboard and mouse input for this dialog or its controls goes through IsDialogMessage.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Commands the dialog does not handle go on to the application.
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  DECLARE_MESSAGE_MAP()

 protected:
  LPCWSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 private:
  HWND MakeFromTemplate(HWND owner, bool stripVisible);
};

class CDialogEx : public CDialog {
  DECLARE_DYNAMIC(CDialogEx)
 public:
  CDialogEx() = default;
  explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
  explicit CDialogEx(LPCWSTR templateName, CWnd* parent = nullptr)
      : CDialog(templateName, parent) {}
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  // The control `id` of the dialog, remembered for Fail; a missing control is a fault.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Puts the focus on the last prepared control and abandons the exchange.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// `id` is the first radio button of its group; value is the index of the checked one or -1.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
