// The shell's folders.
#include "files/system_folders.h"

#include <shlobj.h>

#include <algorithm>
#include <string>

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path || (folder & ~CSIDL_FLAG_CREATE) != CSIDL_COMMON_DOCUMENTS) {
    if (path) path[0] = 0;
    return E_INVALIDARG;
  }
  std::u16string documents = std::u16string(winplat::kPublicFolder) + u"\\Documents";
  // The folder may already exist, so the result of creating it is ignored and the caller's last
  // error is put back.
  DWORD lastError = GetLastError();
  CreateDirectoryW(documents.c_str(), nullptr);
  SetLastError(lastError);
  std::copy(documents.begin(), documents.end(), path);
  path[documents.size()] = 0;
  return S_OK;
}
