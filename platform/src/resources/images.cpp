// LoadBitmapW, LoadImageW, LoadIconW and the icon-directory helpers.
#include <winplat/errors.h>
#include <winplat/resources.h>

HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

HANDLE LoadImageW(HINSTANCE, LPCWSTR, UINT, int, int, UINT) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

HICON LoadIconW(HINSTANCE, LPCWSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}

int LookupIconIdFromDirectoryEx(PBYTE, BOOL, int, int, UINT) {
  return 0;
}

HICON CreateIconFromResourceEx(PBYTE, DWORD, BOOL, DWORD, int, int, UINT) {
  return nullptr;
}
