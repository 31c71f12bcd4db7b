// The test API for the common file dialogs.
#include "winplat_testing/file_dialogs.h"

#include "winplat_testing/windows.h"

#include "dialogs/file_dialog_internal.h"
#include "kernel/clock.h"

#include <winplat/controls.h>

namespace winplat::testing {
namespace {

namespace fd = winplat::dialogs;

bool IsFileDialog(HWND dialog) {
  for (const auto& d : fd::OpenFileDialogs())
    if (d.hwnd == dialog) return IsWindow(dialog) != FALSE;
  return false;
}

}  // namespace

std::vector<FileDialogInfo> OpenFileDialogs() {
  std::vector<FileDialogInfo> out;
  for (const auto& d : fd::OpenFileDialogs()) {
    FileDialogInfo info;
    info.hwnd = d.hwnd;
    info.save = d.save;
    info.title = d.title;
    for (const auto& f : d.filters) info.filters.push_back({f.text, f.pattern});
    info.filterIndex = d.filterIndex;
    info.initialName = d.initialName;
    info.folder = d.folder;
    info.flags = d.flags;
    info.owner = d.owner;
    info.threadId = d.threadId;
    out.push_back(std::move(info));
  }
  return out;
}

std::optional<FileDialogInfo> WaitForFileDialog(DWORD timeoutMs) {
  const auto deadline = clock::Now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    for (const auto& d : OpenFileDialogs()) {
      if (IsWindowVisible(d.hwnd)) {
        WaitIdle(d.hwnd, timeoutMs);
        return d;
      }
    }
    if (clock::Now() >= deadline) return std::nullopt;
    clock::SleepFor(2);
  }
}

HWND FileDialogPathEdit(HWND dialog) {
  return GetDlgItem(dialog, fd::kPathId);
}

HWND FileDialogFilterList(HWND dialog) {
  return GetDlgItem(dialog, fd::kFilterId);
}

std::u16string FileDialogFolder(HWND dialog) {
  return WindowText(GetDlgItem(dialog, fd::kFolderId));
}

bool AnswerFileDialog(HWND dialog, const std::u16string& path) {
  if (!IsFileDialog(dialog)) return false;
  HWND edit = FileDialogPathEdit(dialog);
  Click(edit);
  // Typing replaces what the edit holds, as after a user selected it all.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  TypeText(path);
  Click(GetDlgItem(dialog, IDOK));
  return true;
}

bool CancelFileDialog(HWND dialog) {
  if (!IsFileDialog(dialog)) return false;
  Click(GetDlgItem(dialog, IDCANCEL));
  return true;
}

}  // namespace winplat::testing
