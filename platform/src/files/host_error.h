// Host errors as Win32 errors. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <filesystem>

namespace winplat {

// The Win32 error for errno `error` from a call on `path`. A missing entry is
// ERROR_FILE_NOT_FOUND when its folder exists and ERROR_PATH_NOT_FOUND when it does not; a
// symbolic link that was not followed, or a folder where a file was expected, is
// ERROR_ACCESS_DENIED.
DWORD Win32FromErrno(int error, const std::filesystem::path& path);

}  // namespace winplat
