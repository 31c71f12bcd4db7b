// Deleting files, making and removing folders, attributes and directory listings.
#include "core/handles.h"
#include "core/text.h"
#include "files/host_error.h"
#include "files/no_case.h"
#include "files/out_string.h"
#include "files/paths.h"
#include "files/plain_file.h"

#include <winplat/errors.h>
#include <winplat/files.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace winplat {
namespace {

constexpr ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;  // 1970-01-01 in 100 ns

// One second and 500 ns give the epoch plus 10000005 ticks. Seconds before 1970 are negative; the
// unsigned arithmetic wraps and still lands on the right earlier tick.
FILETIME FileTimeOf(const struct timespec& time) {
  ULONGLONG ticks = kUnixEpochAsFileTime + static_cast<ULONGLONG>(time.tv_sec) * 10000000ULL +
                    static_cast<ULONGLONG>(time.tv_nsec) / 100;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Sets exactly one of the three kinds. A link shows up as a reparse point only because the callers
// stat without following it. Read-only depends on the owner's write bit alone, for folders as
// well.
DWORD AttributesOf(const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode))
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  else if (S_ISLNK(st.st_mode))
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  else
    attributes |= FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// '*' matches any run, '?' one character; letters match in either case.
bool WildcardMatches(std::u16string_view pattern, std::u16string_view name) {
  // starP is the latest star in the pattern and starN the place in the name where its run ends for
  // now; they are where a failed match resumes.
  size_t p = 0, n = 0, starP = pattern.npos, starN = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, so a star in the pattern is always a wildcard.
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || FoldUpper(pattern[p]) == FoldUpper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != pattern.npos) {
      // Lets the latest star take one more character and tries again. For "a*c" on "abcc" the star
      // grows over "b" and then "bc", until the last c matches. Earlier stars need no retry.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// A trailing ".*" also matches a name without an extension ("V820*.*" finds "V820log").
bool MatchesFindPattern(std::u16string_view pattern, std::u16string_view name) {
  if (WildcardMatches(pattern, name)) return true;
  // Dropping the last two characters turns "read.*" into "read", which then matches a file of just
  // that name.
  return pattern.ends_with(u".*") && WildcardMatches(pattern.substr(0, pattern.size() - 2), name);
}

struct FoundEntry {
  std::u16string name;
  struct stat st;
};

// Holds a listing taken once by FindFirst, so files made or deleted later do not alter the walk.
// Next returns a pointer into entries_, good only while this object lives.
class FindObject : public KernelObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries) : entries_(std::move(entries)) {}
  const FoundEntry* Next() { return next_ < entries_.size() ? &entries_[next_++] : nullptr; }

 private:
  std::vector<FoundEntry> entries_;
  size_t next_ = 0;
};

// Serves both the wide and the narrow structure; the width of cFileName selects the text
// conversion.
template <class FindData>
void Fill(const FoundEntry& entry, FindData* data) {
  *data = FindData{};
  data->dwFileAttributes = AttributesOf(entry.st);
  data->ftCreationTime = FileTimeOf(entry.st.st_ctim);
  data->ftLastAccessTime = FileTimeOf(entry.st.st_atim);
  data->ftLastWriteTime = FileTimeOf(entry.st.st_mtim);
  // Only regular files report a size; folders and links give 0. The size is split in halves, so
  // 0x100000002 becomes high 1 and low 2.
  ULONGLONG size = S_ISREG(entry.st.st_mode) ? static_cast<ULONGLONG>(entry.st.st_size) : 0;
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  if constexpr (sizeof(data->cFileName[0]) == 2)
    CopyTruncated(std::u16string_view(entry.name), data->cFileName, MAX_PATH);
  else
    CopyTruncated(std::string_view(ToUtf8(entry.name)), data->cFileName, MAX_PATH);
}

// The entries of the pattern's folder that match its last component, "." and ".." first and
// the rest by name; empty with the last error set when there are none.
std::vector<FoundEntry> List(std::u16string_view fileName) {
  auto [folder, pattern] = SplitLastComponent(fileName);
  // A bare pattern such as "*.txt" looks in the current folder.
  std::optional<std::filesystem::path> host = HostPath(folder.empty() ? u"." : folder);
  if (!host) return {};
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  // O_DIRECTORY makes a plain file fail with ENOTDIR, and O_NOFOLLOW refuses a link as the last
  // component of the folder's path.
  int fd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // On success the DIR owns fd and closedir closes it. On failure fd is still ours, and errno must
  // be read before close can overwrite it.
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    DWORD error =
        errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32FromErrno(errno, *host);
    if (fd >= 0) ::close(fd);
    SetLastError(error);
    return {};
  }
  std::vector<FoundEntry> found;
  while (const struct dirent* entry = ::readdir(dir)) {
    FoundEntry item{ToUtf16(entry->d_name), {}};
    if (!MatchesFindPattern(pattern, item.name)) continue;
    // Looks the name up in the folder already open and describes a link itself, not its target. An
    // entry that vanished since readdir is skipped.
    if (::fstatat(::dirfd(dir), entry->d_name, &item.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    found.push_back(std::move(item));
  }
  ::closedir(dir);
  // readdir promises no order, so the ranks put "." and ".." in front and the folded names order
  // the rest without regard to case.
  auto rank = [](const FoundEntry& e) { return e.name == u"." ? 0 : e.name == u".." ? 1 : 2; };
  std::sort(found.begin(), found.end(), [&](const FoundEntry& a, const FoundEntry& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return FoldedCopy(a.name) < FoldedCopy(b.name);
  });
  if (found.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
  return found;
}

template <class FindData>
HANDLE FindFirst(std::u16string_view fileName, FindData* data) {
  std::vector<FoundEntry> found = List(fileName);
  // List has already set the last error.
  if (found.empty()) return INVALID_HANDLE_VALUE;
  auto find = std::make_shared<FindObject>(std::move(found));
  // The list is not empty here, so Next cannot return null. The first entry goes out with the
  // handle, and FindNext continues from the second.
  Fill(*find->Next(), data);
  return InsertHandle(std::move(find));
}

template <class FindData>
BOOL FindNext(HANDLE handle, FindData* data) {
  // The shared pointer keeps the listing alive through this call even if the handle is closed
  // meanwhile.
  std::shared_ptr<FindObject> find = LookupHandleAs<FindObject>(handle);
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const FoundEntry* entry = find->Next();
  if (!entry) {
    // The position stays at the end, so further calls give the same answer.
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Fill(*entry, data);
  return TRUE;
}

BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace
}  // namespace winplat

using namespace winplat;

BOOL DeleteFileW(LPCWSTR fileName) {
  // A null name is treated as an empty one and left to HostPath to judge.
  std::optional<std::filesystem::path> host = HostPath(fileName ? fileName : u"");
  if (!host) return FALSE;
  // Has to come before unlink, which on POSIX removes the name of a file even while it is open.
  if (DWORD error = CheckDeleteSharing(*host)) return FailWith(error);
  if (::unlink(host->c_str()) != 0) return FailWith(Win32FromErrno(errno, *host));
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  return DeleteFileW(ToUtf16(fileName).c_str());
}

// Creates the last component only; a missing parent gives ERROR_PATH_NOT_FOUND. The security
// attributes are ignored, and the process umask narrows the mode 0777.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  std::optional<std::filesystem::path> host = HostPath(pathName ? pathName : u"");
  if (!host) return FALSE;
  if (::mkdir(host->c_str(), 0777) != 0)
    return FailWith(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                  : Win32FromErrno(errno, *host));
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes) {
  return CreateDirectoryW(ToUtf16(pathName).c_str(), securityAttributes);
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  std::optional<std::filesystem::path> host = HostPath(pathName ? pathName : u"");
  if (!host) return FALSE;
  // rmdir removes only empty folders. POSIX allows EEXIST or ENOTEMPTY for one with contents: the
  // first is mapped here, the second by Win32FromErrno.
  if (::rmdir(host->c_str()) != 0)
    return FailWith(errno == ENOTDIR  ? ERROR_DIRECTORY
                : errno == EEXIST ? ERROR_DIR_NOT_EMPTY
                                  : Win32FromErrno(errno, *host));
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  return RemoveDirectoryW(ToUtf16(pathName).c_str());
}

// Uses lstat, so a dangling link still has attributes and a link to a folder lacks
// FILE_ATTRIBUTE_DIRECTORY. The file dialogs' folder tests, which read that bit, do not count such
// a link as a folder.
DWORD GetFileAttributesW(LPCWSTR fileName) {
  std::optional<std::filesystem::path> host = HostPath(fileName ? fileName : u"");
  if (!host) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::lstat(host->c_str(), &st) != 0) {
    SetLastError(Win32FromErrno(errno, *host));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st);
}

DWORD GetFileAttributesA(LPCSTR fileName) {
  return GetFileAttributesW(ToUtf16(fileName).c_str());
}

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  return FindFirst(fileName ? fileName : u"", findData);
}

// The type of findData picks the template instance, so the names come back as UTF-8.
HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
  return FindFirst(ToUtf16(fileName), findData);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
  return FindNext(find, findData);
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData) {
  return FindNext(find, findData);
}

BOOL FindClose(HANDLE find) {
  // Looked up by type first, so a handle of another kind is refused and stays open.
  if (!LookupHandleAs<FindObject>(find)) return FailWith(ERROR_INVALID_HANDLE);
  RemoveHandle(find);
  return TRUE;
}
