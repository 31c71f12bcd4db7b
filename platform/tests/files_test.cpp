/*
 * Checks the Win32 file calls from two sides: through their results and last errors, and through
 * the host files that stand behind them. ScopedMachine supplies a root whose folder "c" is drive
 * C:, while drive Z: is the host's own root. The tests prepare files with host functions and act
 * through the Windows calls, or the other way round. Many walk a table of cases and read
 * GetLastError right after the call under test, before other calls can change it. The last test
 * replaces disk files with a recording device to follow a request through a registered opener.
 */
#include "core/text.h"
#include "files/file_object.h"
#include "files/paths.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace winplat {
namespace {

namespace fs = std::filesystem;
using testing::ScopedMachine;

// Creates missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of its statement, so the bytes are in the file when the function returns.
void WriteHostFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that is missing reads as an empty string, so a test that cares about the difference must
// ask for existence separately.
std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes `folder` the process's current folder for one test.
class ScopedCurrentFolder {
 public:
  // The old folder is saved in the initialiser, before the body moves away from it. The current
  // folder belongs to the whole process, so no two of these should overlap on different threads.
  explicit ScopedCurrentFolder(const fs::path& folder) : saved_(fs::current_path()) {
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  // As a local of the test this runs before the fixture's machine is torn down, so the process
  // does not stay in a folder of that machine.
  ~ScopedCurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

class Files : public ::testing::Test {
 protected:
  fs::path C() const { return machine_.Root() / "c"; }
  ScopedMachine machine_;
};

TEST_F(Files, WindowsPathsMapToTheHost) {
  // Dots are resolved on the Windows path before it is mapped: in C:\a\.\b\..\c the single dot
  // drops out and ".." removes b, leaving a/c. Both slash directions and doubled ones count as one
  // separator, and the case of the drive letter does not matter.
  struct Case {
    const char16_t* path;
    fs::path host;  // relative ones are below drive C:
  } cases[] = {
      {u"C:\\Windows\\System32", "Windows/System32"},
      {u"c:/Users/Public/x.txt", "Users/Public/x.txt"},
      {u"C:\\a\\.\\b\\..\\c", "a/c"},
      {u"C:\\..\\..\\etc\\passwd", "etc/passwd"},  // ".." stops at the drive's root
      {u"C:\\dir\\\\double//slash\\", "dir/double/slash"},
      {u"\\\\?\\C:\\long\\name", "long/name"},
      {u"Z:\\usr\\lib", "/usr/lib"},
      {u"z:/", "/"},
      {u"Z:\\..\\tmp", "/tmp"},
  };
  for (const Case& c : cases) {
    std::optional<fs::path> host = HostPath(c.path);
    ASSERT_TRUE(host) << ToUtf8(c.path);
    // Expected paths on Z: are absolute and compared as they stand; the others are placed under
    // the folder of drive C:.
    EXPECT_EQ(*host, c.host.is_absolute() ? c.host : C() / c.host) << ToUtf8(c.path);
  }
}

TEST_F(Files, RelativePathsStartAtTheCurrentFolder) {
  // The process's host folder is what determines the Windows current folder, here C:\Work.
  ScopedCurrentFolder cwd(C() / "Work");
  struct Case {
    const char16_t* path;
    const char16_t* full;
  } cases[] = {
      {u"sub\\f.txt", u"C:\\Work\\sub\\f.txt"},
      {u"..\\up.txt", u"C:\\up.txt"},
      {u".", u"C:\\Work"},
      {u"\\rooted", u"C:\\rooted"},
      {u"C:rel", u"C:\\Work\\rel"},
      {u"Z:rel", u"Z:\\rel"},
  };
  for (const Case& c : cases) {
    std::optional<std::u16string> full = FullWindowsPath(c.path);
    ASSERT_TRUE(full) << ToUtf8(c.path);
    EXPECT_EQ(ToUtf8(*full), ToUtf8(c.full)) << ToUtf8(c.path);
  }
}

TEST_F(Files, PathsWindowsRefuses) {
  // A colon is accepted after the drive letter alone, so "b:c" is a bad name. D: has no folder
  // behind it and counts as a missing path, and a share on a server gets a network error of its
  // own.
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {
      {u"", ERROR_PATH_NOT_FOUND},      {u"D:\\x", ERROR_PATH_NOT_FOUND},
      {u"C:\\a*b", ERROR_INVALID_NAME}, {u"C:\\a\\b:c", ERROR_INVALID_NAME},
      {u"C:\\a|b", ERROR_INVALID_NAME}, {u"\\\\server\\share\\f", ERROR_BAD_NETPATH},
  };
  for (const Case& c : cases) {
    // Cleared so that the error of the previous case cannot satisfy this one; several cases in a
    // row expect the same code.
    SetLastError(0);
    EXPECT_FALSE(HostPath(c.path)) << ToUtf8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << ToUtf8(c.path);
  }
}

TEST_F(Files, HostPathsMapToWindows) {
  struct Case {
    fs::path host;
    const char16_t* windows;
  } cases[] = {
      {C(), u"C:\\"},
      {C() / "Users" / "Public", u"C:\\Users\\Public"},
      {"/usr/lib/", u"Z:\\usr\\lib"},
      {"/", u"Z:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(WindowsPath(c.host)), ToUtf8(c.windows)) << c.host;
  // A sibling whose name merely begins like drive C:'s folder is not on drive C:.
  fs::path sibling = machine_.Root() / "c2" / "f";
  // Something outside the folder "c" is still reachable through Z:. A root of /tmp/m would give
  // Z:\tmp\m\c2\f here, so drive C: has to be recognised by whole path components and not by its
  // leading characters.
  std::u16string expected = u"Z:" + ToUtf16(sibling.string());
  for (char16_t& ch : expected)
    if (ch == u'/') ch = u'\\';
  EXPECT_EQ(ToUtf8(WindowsPath(sibling)), ToUtf8(expected));
  // The mapping back must give the starting path again.
  EXPECT_EQ(*HostPath(WindowsPath(sibling)), sibling);
}

// An owned file handle for the tests.
struct File {
  // Open to the tests, which may close it and put another handle in its place. The destructor
  // closes whatever is stored last, so the object must not be copied: two copies would close one
  // handle twice.
  HANDLE handle;
  explicit File(HANDLE h) : handle(h) {}
  ~File() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  bool ok() const { return handle != INVALID_HANDLE_VALUE; }
};

HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}

TEST_F(Files, DispositionsGiveWindowsResultsAndLastErrors) {
  struct Case {
    const char* name;
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    const char* contentAfter;  // null: no file
  } cases[] = {
      {"create new", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {"create new over a file", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {"create always", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"create always over a file", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {"open existing, none", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"open existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {"open always, none", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"open always", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {"truncate existing, none", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"truncate existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  const fs::path host = C() / "f.txt";
  for (const Case& c : cases) {
    // The File of the previous pass was closed when that pass ended, so a case starts with no file
    // unless it asks for one.
    fs::remove(host);
    if (c.exists) WriteHostFile(host, "old");
    // A value that none of the cases expects, which proves that success sets the last error too
    // and does not merely leave it alone.
    SetLastError(12345);
    File file(Open(u"C:\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
    EXPECT_EQ(file.ok(), c.opens) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    EXPECT_EQ(fs::exists(host), c.contentAfter != nullptr) << c.name;
    if (c.contentAfter) {
      // The handle is still open with share mode 0 here. Reading through the host works because
      // the share modes bind the Windows calls and not the host's.
      EXPECT_EQ(ReadHostFile(host), c.contentAfter) << c.name;
    }
  }
}

TEST_F(Files, OpenFailuresNameTheirCause) {
  fs::create_directories(C() / "folder");
  struct Case {
    const char16_t* path;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {u"C:\\missing\\f.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {u"C:\\missing\\f.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {u"C:\\folder", OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {u"C:\\folder", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {u"C:\\folder\\f", 0, ERROR_INVALID_PARAMETER},
      {u"C:\\bad?name", CREATE_ALWAYS, ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    File file(Open(c.path, GENERIC_READ, 0, c.disposition));
    EXPECT_FALSE(file.ok()) << ToUtf8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << ToUtf8(c.path);
  }
  // Truncating needs write access.
  WriteHostFile(C() / "folder" / "f", "keep");
  // The request is refused as a bad parameter before the file is touched, so its contents survive.
  File readOnly(Open(u"C:\\folder\\f", GENERIC_READ, 0, TRUNCATE_EXISTING));
  EXPECT_FALSE(readOnly.ok());
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ReadHostFile(C() / "folder" / "f"), "keep");
}

TEST_F(Files, SymbolicLinksAreNeverFollowed) {
  const fs::path target = C() / "target.txt";
  WriteHostFile(target, "secret");
  fs::create_symlink(target, C() / "link.txt");
  // The target of this link does not exist. If OPEN_ALWAYS followed the link, it would create that
  // target, which the last check of the test rules out.
  fs::create_symlink(C() / "nowhere.txt", C() / "dangling.txt");
  struct Case {
    const char16_t* path;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {u"C:\\link.txt", OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {u"C:\\link.txt", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {u"C:\\link.txt", TRUNCATE_EXISTING, ERROR_ACCESS_DENIED},
      {u"C:\\link.txt", CREATE_NEW, ERROR_FILE_EXISTS},
      {u"C:\\dangling.txt", OPEN_ALWAYS, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    File file(Open(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
    EXPECT_FALSE(file.ok()) << ToUtf8(c.path) << " " << c.disposition;
    EXPECT_EQ(GetLastError(), c.error) << ToUtf8(c.path) << " " << c.disposition;
  }
  // Two of the refused cases would have emptied the target had they gone through the link.
  EXPECT_EQ(ReadHostFile(target), "secret");
  EXPECT_FALSE(fs::exists(C() / "nowhere.txt"));
}

TEST_F(Files, ShareModesConflictAsOnWindows) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  // An open is checked both ways: the second access must be allowed by the first share mode, and
  // the first access by the second share mode. In the third case the first open shares everything,
  // yet the second fails because it does not share the writing already under way.
  struct Case {
    const char* name;
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {"two readers sharing reads", R, SR, R, SR, true},
      {"a writer where reads only are shared", R, SR, W, SR | SW, false},
      {"a reader not sharing the first's writes", W, SR | SW, R, SR, false},
      {"two writers sharing everything", R | W, SR | SW, R | W, SR | SW, true},
      {"an exclusive open", R, 0, R, SR | SW, false},
      {"attribute-only opens never conflict", R, 0, 0, 0, true},
  };
  WriteHostFile(C() / "shared.bin", "data");
  for (const Case& c : cases) {
    // Both handles live to the end of the pass, so the second open meets the first one still open,
    // and the next case starts without either.
    File first(Open(u"C:\\shared.bin", c.firstAccess, c.firstShare, OPEN_EXISTING));
    ASSERT_TRUE(first.ok()) << c.name;
    File second(Open(u"C:\\shared.bin", c.secondAccess, c.secondShare, OPEN_EXISTING));
    EXPECT_EQ(second.ok(), c.secondOpens) << c.name;
    if (!c.secondOpens) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << c.name;
    }
  }

  // A refused CREATE_ALWAYS leaves the open file's data alone.
  File reader(Open(u"C:\\shared.bin", R, SR, OPEN_EXISTING));
  // The sharing check has to come before the truncation; the other order would empty the file and
  // then refuse the open.
  File writer(Open(u"C:\\shared.bin", R | W, SR, CREATE_ALWAYS));
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(ReadHostFile(C() / "shared.bin"), "data");

  // Deleting needs every open to share deletion.
  EXPECT_FALSE(DeleteFileW(u"C:\\shared.bin"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // The first reader did not share deletion. It is closed and replaced by one that does, and the
  // delete then succeeds while that handle is still open.
  CloseHandle(reader.handle);
  reader.handle = Open(u"C:\\shared.bin", R, SR | FILE_SHARE_DELETE, OPEN_EXISTING);
  EXPECT_TRUE(DeleteFileW(u"C:\\shared.bin"));
}

TEST_F(Files, ReadWriteSeekAndSize) {
  File file(Open(u"C:\\io.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
  ASSERT_TRUE(file.ok());
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file.handle, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  EXPECT_EQ(GetFileSize(file.handle, nullptr), 11u);

  char buffer[16] = {};
  // The write left the pointer at 11, so it has to be moved back to 6, where "world" begins.
  EXPECT_EQ(SetFilePointer(file.handle, 6, nullptr, FILE_BEGIN), 6u);
  ASSERT_TRUE(ReadFile(file.handle, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "world");
  // At the end a read succeeds with nothing.
  ASSERT_TRUE(ReadFile(file.handle, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 0u);

  // Five back from the end at 11 gives 6, and one back from there gives 5. SetEndOfFile then cuts
  // at the pointer, which leaves "hello".
  EXPECT_EQ(SetFilePointer(file.handle, -5, nullptr, FILE_END), 6u);
  EXPECT_EQ(SetFilePointer(file.handle, -1, nullptr, FILE_CURRENT), 5u);
  ASSERT_TRUE(SetEndOfFile(file.handle));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file.handle, &size));
  EXPECT_EQ(size.QuadPart, 5);
  EXPECT_TRUE(FlushFileBuffers(file.handle));
  EXPECT_EQ(ReadHostFile(C() / "io.bin"), "hello");

  // The file is now 5 bytes long, so six back from its end would be position -1.
  EXPECT_EQ(SetFilePointer(file.handle, -6, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

  // A position in an OVERLAPPED reads there, moves the file pointer past it and sets the event.
  OVERLAPPED at{};
  // Offset 1 of "hello" for three bytes gives "ell" and leaves the pointer at 1 + 3 = 4, as the
  // check below expects, wherever it stood before.
  at.Offset = 1;
  at.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(ReadFile(file.handle, buffer, 3, &done, &at));
  EXPECT_EQ(std::string(buffer, done), "ell");
  EXPECT_EQ(at.InternalHigh, 3u);
  // A timeout of zero polls, so the event must already be set when the read returns.
  EXPECT_EQ(WaitForSingleObject(at.hEvent, 0), WAIT_OBJECT_0);
  CloseHandle(at.hEvent);
  // The event has been closed and the structure is used again, so the stale handle must not reach
  // the next read.
  at.hEvent = nullptr;
  EXPECT_EQ(SetFilePointer(file.handle, 0, nullptr, FILE_CURRENT), 4u);
  // Offset 5 is the end of the file. With an OVERLAPPED a read there fails with ERROR_HANDLE_EOF,
  // unlike the plain read above, which succeeds with zero bytes.
  at.Offset = 5;
  EXPECT_FALSE(ReadFile(file.handle, buffer, 3, &done, &at));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
}

TEST_F(Files, HandlesKeepTheirAccess) {
  WriteHostFile(C() / "ro.txt", "abc");
  // Both opens share reading and writing, so neither blocks the other and the errors below come
  // from the access the handles were opened with.
  File reader(Open(u"C:\\ro.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  File writer(
      Open(u"C:\\ro.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  char buffer[4];
  DWORD done = 0;
  EXPECT_FALSE(WriteFile(reader.handle, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ReadFile(writer.handle, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x7777), buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, DeleteOnCloseRemovesTheFile) {
  // Kept as a bare handle because the test closes it in the middle, to compare the file's
  // existence before and after.
  HANDLE file = Open(u"C:\\scratch.tmp", GENERIC_WRITE, 0, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs::exists(C() / "scratch.tmp"));
  CloseHandle(file);
  EXPECT_FALSE(fs::exists(C() / "scratch.tmp"));
}

TEST_F(Files, FoldersAttributesAndDeletion) {
  EXPECT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
  EXPECT_FALSE(CreateDirectoryW(u"C:\\Data", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Two levels are missing; the call creates just the last one and so reports the missing parent.
  EXPECT_FALSE(CreateDirectoryA("C:\\No\\Such", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  WriteHostFile(C() / "Data" / "f.txt", "x");
  EXPECT_EQ(GetFileAttributesW(u"C:\\Data"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:/Data/f.txt"), FILE_ATTRIBUTE_ARCHIVE);
  // The two failing lookups tell apart a missing name in an existing folder, reported as a missing
  // file, and a missing folder, reported as a missing path.
  EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(u"C:\\None\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  // The folder still holds f.txt, so it cannot be removed yet. DeleteFileW refuses it for another
  // reason: it does not delete folders.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\Data"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFileW(u"C:\\Data"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // With the file gone the folder can be removed below, which is why this order matters.
  EXPECT_TRUE(DeleteFileA("C:\\Data\\f.txt"));
  EXPECT_FALSE(DeleteFileW(u"C:\\Data\\f.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectoryA("C:\\Data"));
  EXPECT_FALSE(fs::exists(C() / "Data"));
}

// Collects the names a pattern finds, in the order they arrive, and hands back the error that
// ended the search. A pattern without a match gives an empty list and the error of the first call.
std::vector<std::string> FindAll(const char16_t* pattern, DWORD* error) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return names;
  }
  // FindFirstFileW has already filled in the first match, so a name is stored before the next is
  // requested. The last error is read before FindClose, which could replace it.
  do names.push_back(ToUtf8(data.cFileName));
  while (FindNextFileW(find, &data));
  *error = GetLastError();
  EXPECT_TRUE(FindClose(find));
  return names;
}

TEST_F(Files, FindFirstFileMatchesPatterns) {
  for (const char* name : {"V820a.txt", "V820b", "other.log", "v820c.TXT"})
    WriteHostFile(C() / "Config" / name, "x");
  // A folder among the files shows that searches report folders as well.
  fs::create_directories(C() / "Config" / "V820dir");
  using Names = std::vector<std::string>;
  // The expected names come sorted without regard to case, with "v820c.TXT" between "V820b" and
  // "V820dir". The pattern "*.*" also matches names without a dot, so the first case finds "V820b"
  // and "V820dir"; "?" stands for one character.
  struct Case {
    const char16_t* pattern;
    Names names;
    DWORD error;  // after the last name
  } cases[] = {
      {u"C:\\Config\\V820*.*", {"V820a.txt", "V820b", "v820c.TXT", "V820dir"}, ERROR_NO_MORE_FILES},
      {u"C:\\Config\\*.txt", {"V820a.txt", "v820c.TXT"}, ERROR_NO_MORE_FILES},
      {u"C:/Config/?820b", {"V820b"}, ERROR_NO_MORE_FILES},
      {u"C:\\Config\\other.log", {"other.log"}, ERROR_NO_MORE_FILES},
      {u"C:\\Config\\*",
       {".", "..", "other.log", "V820a.txt", "V820b", "v820c.TXT", "V820dir"},
       ERROR_NO_MORE_FILES},
      {u"C:\\Config\\*.bmp", {}, ERROR_FILE_NOT_FOUND},
      {u"C:\\Missing\\*.*", {}, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(FindAll(c.pattern, &error), c.names) << ToUtf8(c.pattern);
    EXPECT_EQ(error, c.error) << ToUtf8(c.pattern);
  }

  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("C:\\Config\\other.log", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "other.log");
  // The file was written with the single byte "x".
  EXPECT_EQ(data.nFileSizeLow, 1u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_TRUE(FindClose(find));
  // Closing the same search twice is deliberate: the second call has to recognise the handle as no
  // longer valid.
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, OpenFileAppendsAsTheLogWriterDoes) {
  fs::create_directories(C() / "Log");
  LONG size = 0;
  // Opens, appends and closes once per call, while size carries the expected file length from one
  // call to the next.
  auto append = [&size](const char* text) {
    OFSTRUCT info;
    UINT style = OF_WRITE;
    // OF_EXIST merely tests for the file and leaves none open, so no handle has to be closed here.
    if (OpenFile("C:\\Log\\log.txt", &info, OF_EXIST) == HFILE_ERROR) {
      EXPECT_EQ(info.nErrCode, ERROR_FILE_NOT_FOUND);
      // OF_CREATE empties an existing file, so it is added just when the test above found none;
      // otherwise the second append would lose the first line.
      style |= OF_CREATE;
    }
    HFILE file = OpenFile("C:\\Log\\log.txt", &info, style);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_STREQ(info.szPathName, "C:\\Log\\log.txt");
    // Seeking to the end returns the new position, which must equal the bytes written so far: 0 on
    // the first call and 6 on the second.
    EXPECT_EQ(_llseek(file, 0, FILE_END), size);
    UINT length = static_cast<UINT>(strlen(text));
    EXPECT_EQ(_lwrite(file, text, length), length);
    size += static_cast<LONG>(length);
    EXPECT_EQ(_lclose(file), 0);
  };
  append("first\n");
  append("second\n");
  EXPECT_EQ(ReadHostFile(C() / "Log" / "log.txt"), "first\nsecond\n");

  OFSTRUCT info;
  HFILE file = OpenFile("C:\\Log\\log.txt", &info, OF_READ);
  // Zeroed and larger than the five bytes read, so the text ends in a NUL for the string
  // comparison.
  char buffer[8] = {};
  EXPECT_EQ(_lread(file, buffer, 5), 5u);
  EXPECT_STREQ(buffer, "first");
  // The file was opened with OF_READ, so writing through this handle must fail.
  EXPECT_EQ(_lwrite(file, "x", 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
}

// A device that records what reached it, as the pipe and USB areas plug theirs in.
class EchoDevice : public FileObject {
 public:
  // Returns the last written bytes, cut to the caller's size, without using them up. The return
  // value is an error code; the test shows that ReadFile and WriteFile turn it into their BOOL and
  // the last error.
  DWORD Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
    lastOverlapped = overlapped;
    *done = std::min<DWORD>(size, static_cast<DWORD>(written.size()));
    std::copy_n(written.data(), *done, static_cast<char*>(buffer));
    return ERROR_SUCCESS;
  }
  DWORD Write(const void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
    lastOverlapped = overlapped;
    written.assign(static_cast<const char*>(data), size);
    *done = size;
    // The bytes are stored at once in either case. With an OVERLAPPED the device merely reports
    // the write as pending, so the test can see that this code reaches the caller.
    return overlapped ? ERROR_IO_PENDING : ERROR_SUCCESS;
  }
  std::string written;
  // Points to the caller's structure and is compared by address; the device does not own it.
  OVERLAPPED* lastOverlapped = nullptr;
};

TEST_F(Files, DevicePathsReachTheirOpener) {
  std::shared_ptr<EchoDevice> device;
  std::u16string openedPath;
  OpenRequest request;
  RegisterDevicePath(u"\\\\.\\echo\\", [&](std::u16string_view path, const OpenRequest& r) {
    // The opener notes what it was given and keeps a second reference to the device, so the test
    // can look inside it while the handle is open.
    openedPath = path;
    request = r;
    device = std::make_shared<EchoDevice>();
    return device;
  });
  RegisterDevicePath(u"\\\\.\\refusing", [](std::u16string_view, const OpenRequest&) {
    // An opener refuses by setting the last error and returning null; the caller of CreateFileW
    // must see this very code.
    SetLastError(ERROR_PIPE_BUSY);
    return std::shared_ptr<FileObject>();
  });

  // Forward slashes and capitals still find the opener registered with backslashes and small
  // letters, and the opener receives the path as the caller wrote it.
  File file(Open(u"//./ECHO/one", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                 FILE_FLAG_OVERLAPPED));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(openedPath, u"//./ECHO/one");
  EXPECT_EQ(request.access, GENERIC_READ | GENERIC_WRITE);
  EXPECT_EQ(request.share, FILE_SHARE_READ);
  EXPECT_EQ(request.disposition, static_cast<DWORD>(OPEN_EXISTING));
  EXPECT_EQ(request.flags, FILE_FLAG_OVERLAPPED);

  DWORD done = 0;
  OVERLAPPED overlapped{};
  // FALSE together with ERROR_IO_PENDING is how a started overlapped write reports itself, so this
  // is not a failure.
  EXPECT_FALSE(WriteFile(file.handle, "ping", 4, &done, &overlapped));
  EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_EQ(device->lastOverlapped, &overlapped);
  char buffer[8];
  ASSERT_TRUE(ReadFile(file.handle, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "ping");
  // EchoDevice supplies reading and writing but no size, so the size query is answered as a
  // function the object does not have.
  EXPECT_EQ(GetFileSize(file.handle, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);

  File refused(Open(u"\\\\.\\refusing\\x", GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
  // No opener is registered for this device name, which is reported like a missing file.
  File unknown(Open(u"\\\\.\\nothing", GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_FALSE(unknown.ok());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace winplat
