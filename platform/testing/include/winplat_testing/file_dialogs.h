// The test API for the common file dialogs: wait for one, read what it was opened with, answer
// it with a path or cancel it, as a user does.
//
// Answers go through the input path: the path is typed into the dialog's edit and the
// Open/Save button clicked (winplat_testing/windows.h); reads ask the dialog's controls on
// their own thread (SendMessageW). The dialogs of every process of the machine are seen, and
// each act runs in the dialog's own process.
#pragma once

#include <windows.h>

#include "winplat_testing/waits.h"

#include <optional>
#include <string>
#include <vector>

namespace winplat::testing {

struct FileFilter {
  std::u16string text;     // "Config File (*.ccfg)"
  std::u16string pattern;  // "*.ccfg"
  bool operator==(const FileFilter&) const = default;
};

struct FileDialogInfo {
  HWND hwnd = nullptr;
  bool save = false;  // GetSaveFileNameW
  std::u16string title;
  std::vector<FileFilter> filters;
  int filterIndex = -1;        // the filter selected at the start, from 0; -1 without filters
  std::u16string initialName;  // the name in the edit at the start
  std::u16string folder;       // the folder it started in
  DWORD flags = 0;             // OFN_ flags as given
  HWND owner = nullptr;
  DWORD threadId = 0;
};

// The file dialogs open now, the oldest first.
std::vector<FileDialogInfo> OpenFileDialogs();
// Waits (bounded, on the one clock) until a file dialog is open and its thread idle; the
// oldest open one, or nothing on time-out.
std::optional<FileDialogInfo> WaitForFileDialog(DWORD timeoutMs = kTestWaitMs);

// The dialog's path edit, its filter list and the folder it looks in now.
HWND FileDialogPathEdit(HWND dialog);
HWND FileDialogFilterList(HWND dialog);
std::u16string FileDialogFolder(HWND dialog);

// Types the path into the dialog's edit (replacing what it holds) and clicks Open or Save.
// The dialog may stay open: a folder typed is opened, a message box may ask or warn. False
// when the window is no file dialog.
bool AnswerFileDialog(HWND dialog, const std::u16string& path);
// Clicks Cancel. False when the window is no file dialog.
bool CancelFileDialog(HWND dialog);

}  // namespace winplat::testing
