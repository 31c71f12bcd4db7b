#include "docdata/document_data.h"

#include <vector>
#include <wide_string.h>

namespace {

// The path's components with "." and ".." resolved and separators unified, in upper case;
// the drive (or "" for a path without one) first.
std::vector<WideString> Components(const WideString& path) {
  std::vector<WideString> parts;
  WideString part;
  auto flush = [&] {
    if (part == TEXT("..")) {
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != TEXT(".")) {
      parts.push_back(part);
    }
    part.clear();
  };
  size_t at = 0;
  if (path.size() >= 2 && path[1] == TEXT(':')) {
    parts.push_back({path[0], TEXT(':')});
    at = 2;
  } else {
    parts.push_back(TEXT(""));
  }
  for (; at < path.size(); ++at) {
    WCHAR c = path[at];
    if (c == TEXT('\\') || c == TEXT('/'))
      flush();
    else
      part += c;
  }
  flush();
  for (WideString& p : parts) CharUpperW(p.data());
  return parts;
}

bool SameFolder(const WideString& path, UINT (*folderOf)(LPWSTR, UINT)) {
  WCHAR folder[MAX_PATH];
  UINT length = folderOf(folder, MAX_PATH);
  return length != 0 && length < MAX_PATH && Components(path) == Components(folder);
}

// A folder whose files must never be removed wholesale.
bool IsProtectedFolder(const WideString& folder) {
  return Components(folder).size() <= 1 || SameFolder(folder, GetWindowsDirectoryW) ||
         SameFolder(folder, GetSystemDirectoryW);
}

std::string Narrow(const WideString& text) {
  int bytes = WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                  nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                        narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

}  // namespace

BOOL DeleteOverlayFolder(const WideString& folder) {
  if (folder.empty() || IsProtectedFolder(folder)) return FALSE;
  EmptyFolderTree(Narrow(folder));
  return RemoveDirectoryW(folder.c_str());
}

int EmptyFolderTree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "/*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    // A link is left alone: following it would empty a folder outside the tree.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    const std::string path = folder + "/" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      EmptyFolderTree(path);
    else
      DeleteFileA(path.c_str());
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return 0;
}
