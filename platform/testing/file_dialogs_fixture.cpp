// The test API for the common file dialogs: the work runs in the dialog's own process
// (dialogs/file_dialog_ops.cpp); the dialogs of this process come first, then those of the
// other processes that list a dialog window.
#include "winplat_testing/file_dialogs.h"

#include "winplat_testing/remote.h"
#include "winplat_testing/windows.h"

#include "dialogs/file_dialog_internal.h"
#include "dialogs/file_dialog_view.h"
#include "kernel/clock.h"
#include "user/registry.h"

#include <algorithm>

namespace winplat::testing {
namespace {

namespace fd = winplat::dialogs;
using user::agent::FileDialogView;

std::vector<FileDialogView> DialogsOfMachine() {
  std::vector<DWORD> processes{GetCurrentProcessId()};
  for (const auto& entry : user::window_registry::OtherWindows())
    if (user::window_registry::SameText(entry.className, u"#32770") &&
        std::find(processes.begin(), processes.end(), entry.processId) == processes.end())
      processes.push_back(entry.processId);
  std::vector<FileDialogView> out;
  for (DWORD process : processes)
    for (auto& d : remote::RunIn<std::vector<FileDialogView>>(process, "file_dialogs.open", 0))
      out.push_back(std::move(d));
  return out;
}

FileDialogInfo InfoOf(const FileDialogView& d) {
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
  return info;
}

HWND Item(HWND dialog, int id) { return remote::Run<HWND>(dialog, "file_dialogs.item", dialog, id); }

}  // namespace

std::vector<FileDialogInfo> OpenFileDialogs() {
  std::vector<FileDialogInfo> out;
  for (const auto& d : DialogsOfMachine()) out.push_back(InfoOf(d));
  return out;
}

std::optional<FileDialogInfo> WaitForFileDialog(DWORD timeoutMs) {
  std::optional<FileDialogInfo> found;
  clock::PollUntil(
      [&] {
        for (const auto& d : DialogsOfMachine()) {
          if (d.visible) {
            WaitIdle(d.hwnd, timeoutMs);
            found = InfoOf(d);
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

HWND FileDialogPathEdit(HWND dialog) { return Item(dialog, fd::kPathId); }

HWND FileDialogFilterList(HWND dialog) { return Item(dialog, fd::kFilterId); }

std::u16string FileDialogFolder(HWND dialog) { return WindowText(Item(dialog, fd::kFolderId)); }

bool AnswerFileDialog(HWND dialog, const std::u16string& path) {
  return remote::Run<bool>(dialog, "file_dialogs.answer", dialog, path);
}

bool CancelFileDialog(HWND dialog) {
  return remote::Run<bool>(dialog, "file_dialogs.cancel", dialog);
}

}  // namespace winplat::testing
