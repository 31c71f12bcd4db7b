// What a call that fails by the last error returns. Internal to winplat.
#pragma once

#include <winplat/errors.h>

namespace winplat {

// TRUE for ERROR_SUCCESS; otherwise FALSE with `error` set as the last error.
inline BOOL ResultOf(DWORD error) {
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

}  // namespace winplat
