// Import Config and Export Config: the configuration file of the current mode.
#include <afxdlgs.h>

#include <string>

#include "resource.h"
#include "utility_dialog.h"
#include <wide_string.h>

namespace {

constexpr DWORD kFileDialogFlags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// The length is passed along with the pointer, so the copy does not depend on a terminator. An
// empty CString gives an empty WideString, which ImportConfig tests for.
WideString ToText(const CString& text) {
  return WideString(static_cast<const WCHAR*>(text),
                        static_cast<size_t>(text.GetLength()));
}

}  // namespace

// An open edit ends before the import changes the model. After a successful import the current
// item's rows are filled again from the model and the two write buttons for an imported
// configuration become available. A cancelled, unreadable or refused file returns before the list
// is refilled.
void CV820UtilityToolDlg::OnBnClickedImportConfig() {
  UtilityDialogState& s = *state_;
  list_->EndEdit();
  // While this flag is set, OnTvnSelchangedMainItemTree starts no read, so the user can browse the
  // main items with the imported values in place.
  s.configImported = s.UtilityMode == ServiceMode ? ImportServiceConfig() : ImportUserConfig();
  if (!s.configImported) return;
  list_->ResetEditState();
  FillSubItemList(s.CurrentMainItem);
  SetDlgItemText(IDC_INTRODUCTION, TEXT(""));
  GetDlgItem(IDC_WRITE_PRESENT_CONFIG)->EnableWindow(TRUE);
  GetDlgItem(IDC_WRITE_ALL_CONFIG)->EnableWindow(TRUE);
}

void CV820UtilityToolDlg::OnBnClickedExportConfig() {
  list_->EndEdit();
  ClearImportedConfig();
  if (state_->UtilityMode == ServiceMode)
    ExportServiceConfig();
  else
    ExportUserConfig();
}

int CV820UtilityToolDlg::ImportUserConfig() {
  return ImportConfig(ConfigFileKind::User);
}

int CV820UtilityToolDlg::ImportServiceConfig() {
  return ImportConfig(ConfigFileKind::Service);
}

int CV820UtilityToolDlg::ExportUserConfig() {
  return ExportConfig(ConfigFileKind::User);
}

int CV820UtilityToolDlg::ExportServiceConfig() {
  return ExportConfig(ConfigFileKind::Service);
}

// Returns 1 only when the file was accepted and its image applied to the model. Every 0 return
// comes before the Apply step, so the model keeps its values.
int CV820UtilityToolDlg::ImportConfig(ConfigFileKind kind) {
  const WideString extension = ConfigFileExtension(kind);
  const WideString initialName = state_->PrinterName + TEXT(".") + extension;
  CFileDialog dialog(TRUE, extension.c_str(), initialName.c_str(), kFileDialogFlags,
                     ConfigFileFilter(kind), nullptr);
  if (dialog.DoModal() != IDOK) return 0;
  importedFilePath = dialog.GetPathName();
  const WideString path = ToText(importedFilePath);
  if (path.empty()) return 0;
  // Each kind has its own image buffer. The Apply methods read these members directly, so this
  // choice and the one after the switch must agree.
  std::vector<uint8_t>& image =
      kind == ConfigFileKind::User ? userConfigImage : serviceConfigImage;
  switch (ImportConfigFile(kind, path, image)) {
    // An unreadable file ends the import without a message here; only a refused one is reported.
    case ConfigFileImport::NotRead:
      return 0;
    case ConfigFileImport::Refused:
      ::MessageBoxW(m_hWnd, kConfigFileRefused, kConfigFileCaption, MB_OK);
      return 0;
    case ConfigFileImport::Accepted:
      break;
  }
  if (kind == ConfigFileKind::User)
    ApplyUserConfigImage();
  else
    ApplyServiceConfigImage();
  return 1;
}

// Writes the file from the current model. Returns 1 only for a completed write; cancelling returns
// 0 silently, while a failed write also shows a message.
int CV820UtilityToolDlg::ExportConfig(ConfigFileKind kind) {
  const WideString extension = ConfigFileExtension(kind);
  const WideString initialName = state_->PrinterName + TEXT(".") + extension;
  CFileDialog dialog(FALSE, extension.c_str(), initialName.c_str(), kFileDialogFlags,
                     ConfigFileFilter(kind), nullptr);
  if (dialog.DoModal() != IDOK) return 0;
  const ConfigFileWrite written =
      ExportConfigFile(kind, ToText(dialog.GetPathName()), state_->model);
  if (written == ConfigFileWrite::Written) return 1;
  ::MessageBoxW(m_hWnd, kConfigExportFailed, kConfigFileCaption, MB_OK);
  return 0;
}

// The image is handed over without its length, so it must already have been accepted by
// ImportConfigFile. The returned mask is kept in importMask.
void CV820UtilityToolDlg::ApplyUserConfigImage() {
  UtilityDialogState& s = *state_;
  s.importMask = ApplyConfigImage(ConfigFileKind::User, userConfigImage.data(), s.catalogue,
                                  s.model);
}

void CV820UtilityToolDlg::ApplyServiceConfigImage() {
  UtilityDialogState& s = *state_;
  s.importMask = ApplyConfigImage(ConfigFileKind::Service, serviceConfigImage.data(),
                                  s.catalogue, s.model);
}
