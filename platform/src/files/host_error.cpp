/*
 * Translates host errno values to the Win32 errors that callers expect, many to one. Only ENOENT
 * needs a look at the disk; the rest depend on the number alone.
 */
#include "files/host_error.h"

#include <winplat/errors.h>

#include <errno.h>
#include <sys/stat.h>

namespace winplat {

DWORD Win32FromErrno(int error, const std::filesystem::path& path) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT: {
      struct stat st;
      // ENOENT does not say which part is missing. For "/a/b.txt" the folder "/a" is examined; a
      // bare name has an empty parent, which fails the test and gives ERROR_PATH_NOT_FOUND.
      bool folderExists = ::stat(path.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EROFS:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
      return ERROR_BUSY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    // Unlisted values still become an error, never success.
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace winplat
