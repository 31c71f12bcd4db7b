// The test API's file dialog work in the dialog's own process (winplat_testing/file_dialogs.h
// routes to these operations): what is open, its controls, answers typed and clicked as a user.
#include "dialogs/file_dialog_internal.h"
#include "dialogs/file_dialog_view.h"
#include "user/agent.h"
#include "user/agent_ops.h"
#include "user/window_internal.h"

#include <windows.h>

namespace winplat::dialogs {
namespace {

using user::agent::FileDialogView;
using user::agent::Operation;

bool IsFileDialog(HWND dialog) {
  for (const auto& d : OpenFileDialogs())
    if (d.hwnd == dialog) return IsWindow(dialog) != FALSE;
  return false;
}

const Operation kOpen("file_dialogs.open", +[](int) {
  std::vector<FileDialogView> out;
  for (const auto& d : OpenFileDialogs()) {
    FileDialogView view;
    view.hwnd = d.hwnd;
    view.save = d.save;
    view.title = d.title;
    for (const auto& f : d.filters) view.filters.push_back({f.text, f.pattern});
    view.filterIndex = d.filterIndex;
    view.initialName = d.initialName;
    view.folder = d.folder;
    view.flags = d.flags;
    view.owner = d.owner;
    view.threadId = d.threadId;
    view.visible = IsWindowVisible(d.hwnd) != FALSE;
    out.push_back(std::move(view));
  }
  return out;
});

const Operation kItem("file_dialogs.item", +[](HWND dialog, int id) {
  return GetDlgItem(dialog, id);
});

// Typing replaces what the edit holds, as after a user selected it all.
const Operation kAnswer("file_dialogs.answer", +[](HWND dialog, std::u16string path) {
  if (!IsFileDialog(dialog)) return false;
  HWND edit = GetDlgItem(dialog, kPathId);
  user::local::Click(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  DWORD thread = 0;
  for (char16_t c : path) thread = user::PostCharInput(c);
  if (thread) user::WaitThreadIdle(thread, 5000);
  user::local::Click(GetDlgItem(dialog, IDOK));
  return true;
});

const Operation kCancel("file_dialogs.cancel", +[](HWND dialog) {
  if (!IsFileDialog(dialog)) return false;
  user::local::Click(GetDlgItem(dialog, IDCANCEL));
  return true;
});

}  // namespace
}  // namespace winplat::dialogs
