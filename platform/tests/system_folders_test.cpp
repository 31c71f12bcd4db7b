/*
 * Checks the system folders, environment variables and profile files that programs see on a
 * simulated machine. Each test creates its own ScopedMachine first, since Windows paths are
 * resolved to host files through it. Files are written or examined on the host by way of HostPath,
 * while the calls under test use the Windows path, so both views have to agree. Small helpers turn
 * the buffer-and-length results of the calls into strings that can be compared.
 */
#include "core/text.h"
#include "files/paths.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

namespace winplat {
namespace {

namespace fs = std::filesystem;
using testing::ScopedMachine;

// Sets a host environment variable for one test.
class ScopedHostVariable {
 public:
  // Replaces a value that is already set. Only the pointer to the name is kept, so the name must
  // outlive the object; the tests pass literals.
  ScopedHostVariable(const char* name, const char* value) : name_(name) {
    ::setenv(name, value, 1);
  }
  ~ScopedHostVariable() { ::unsetenv(name_); }

 private:
  const char* name_;
};

// Writes a file of the machine by its Windows path.
void WriteMachineFile(const char16_t* path, std::string_view bytes) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // its contents are there for the next call.
  std::ofstream(*HostPath(path), std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::u16string TempPath() {
  // The length returned leaves out the terminator, so it is exactly the length of the string built
  // from the buffer.
  WCHAR buffer[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, buffer);
  return std::u16string(buffer, length);
}

TEST(SystemFolders, TempFolderIsPrivateToTheMachine) {
  ScopedMachine machine;
  // The host's own temporary folder is offered here on purpose: the machine must ignore it and
  // answer with a folder below C:\Users.
  ScopedHostVariable tmp("TMP", "/tmp");
  std::u16string temp = TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'\\');
  EXPECT_TRUE(temp.starts_with(u"C:\\Users\\"));
  fs::path host = *HostPath(temp);
  struct stat st;
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the owner has access to the folder, since other users of the host could otherwise read
  // the temporary files.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  char narrow[MAX_PATH];
  EXPECT_EQ(GetTempPathA(MAX_PATH, narrow), temp.size());
  EXPECT_EQ(ToUtf16(narrow), temp);
  // When the buffer is too small the result is the size needed, which includes the terminator, and
  // not the length; hence the 1 added.
  EXPECT_EQ(GetTempPathW(3, nullptr), temp.size() + 1);

  // A TMP this process sets is what GetTempPath gives, as on Windows.
  ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", u"C:\\Elsewhere"));
  // The variable was set without a closing backslash and the call adds one, so a file name can be
  // appended directly.
  EXPECT_EQ(TempPath(), u"C:\\Elsewhere\\");
  // Puts back the folder read at the start of the test.
  ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", temp.c_str()));
}

TEST(SystemFolders, TempFileNames) {
  ScopedMachine machine;
  std::u16string temp = TempPath();
  WCHAR name[MAX_PATH];
  // With a unique number the name is only formed: its low 16 bits in hexadecimal.
  EXPECT_EQ(GetTempFileNameW(temp.c_str(), u"pelican", 0x1ABCD, name), 0x1ABCDu);
  // Only the first three characters of the prefix are used, so "pelican" gives "pel", and 0x1ABCD
  // gives ABCD. The call's result is nevertheless the full number.
  EXPECT_EQ(std::u16string(name), temp + u"pelABCD.tmp");
  EXPECT_FALSE(fs::exists(*HostPath(name)));

  WCHAR first[MAX_PATH], second[MAX_PATH];
  // With 0 the call picks a number itself and creates the file. The existing file is what keeps
  // the second call from giving the same name.
  UINT a = GetTempFileNameW(u"C:\\Users\\Public", u"t", 0, first);
  UINT b = GetTempFileNameW(u"C:\\Users\\Public", u"t", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(std::u16string(first), std::u16string(second));
  EXPECT_TRUE(fs::is_regular_file(*HostPath(first)));
  EXPECT_TRUE(fs::is_regular_file(*HostPath(second)));

  EXPECT_EQ(GetTempFileNameW(u"C:\\No\\Such", u"t", 0, first), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(SystemFolders, SystemFolderExistsOnFirstUse) {
  ScopedMachine machine;
  WCHAR buffer[MAX_PATH];
  UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
  EXPECT_EQ(std::u16string(buffer, length), u"C:\\Windows\\System32");
  EXPECT_TRUE(fs::is_directory(machine.Root() / "c" / "Windows" / "System32"));
  // A buffer of 5 is too small, so the result is the size needed with the terminator. The call
  // above returned the length without it.
  EXPECT_EQ(GetSystemDirectoryW(buffer, 5), length + 1);
  length = GetWindowsDirectoryW(buffer, MAX_PATH);
  EXPECT_EQ(std::u16string(buffer, length), u"C:\\Windows");
}

std::optional<std::u16string> Variable(const char16_t* name) {
  WCHAR buffer[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  // An empty variable has length 0 as well, so the last error is needed to recognize one that does
  // not exist.
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::u16string(buffer, length);
}

TEST(Environment, MachineVariablesComeBeforeTheHostEnvironment) {
  ScopedMachine machine;
  ScopedHostVariable hostPublic("PUBLIC", "/srv/public");
  ScopedHostVariable hostOnly("V820_TEST_ONLY_HOST", "from host");
  // The host has another PUBLIC, but the machine's value wins. A variable only the host knows is
  // still found, as V820_TEST_ONLY_HOST shows below.
  EXPECT_EQ(Variable(u"PUBLIC"), u"C:\\Users\\Public");
  EXPECT_EQ(Variable(u"Public"), u"C:\\Users\\Public");
  EXPECT_EQ(Variable(u"SystemRoot"), u"C:\\Windows");
  EXPECT_EQ(Variable(u"V820_TEST_ONLY_HOST"), u"from host");
  EXPECT_EQ(Variable(u"V820_TEST_NOT_SET"), std::nullopt);

  WCHAR small[4];
  EXPECT_EQ(GetEnvironmentVariableW(u"PUBLIC", small, 4), 16u);  // the size needed, NUL included
  char narrow[MAX_PATH];
  EXPECT_EQ(GetEnvironmentVariableA("PUBLIC", narrow, MAX_PATH), 15u);
  EXPECT_STREQ(narrow, "C:\\Users\\Public");

  ASSERT_TRUE(SetEnvironmentVariableW(u"PUBLIC", u"C:\\Other"));
  EXPECT_EQ(Variable(u"public"), u"C:\\Other");
  // A null value deletes the variable. The host's /srv/public must not show through afterwards: a
  // deleted variable counts as absent and not as never set.
  ASSERT_TRUE(SetEnvironmentVariableW(u"PUBLIC", nullptr));
  EXPECT_EQ(Variable(u"PUBLIC"), std::nullopt);
  // The equals sign separates name and value in an environment, so a name cannot contain one.
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Restores the value that the test found at its start.
  ASSERT_TRUE(SetEnvironmentVariableW(u"PUBLIC", u"C:\\Users\\Public"));
}

TEST(Environment, ExpandEnvironmentStrings) {
  ScopedMachine machine;
  // Names between percent signs are replaced only when they are known; an unknown name, a lone
  // percent sign and an empty pair stay as they are.
  struct Case {
    const char16_t* source;
    const char16_t* expanded;
  } cases[] = {
      {u"%SystemRoot%\\System32", u"C:\\Windows\\System32"},
      {u"%NOT_A_VARIABLE%\\%PUBLIC%", u"%NOT_A_VARIABLE%\\C:\\Users\\Public"},
      {u"50% off", u"50% off"},
      {u"%%", u"%%"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[MAX_PATH];
    DWORD needed = ExpandEnvironmentStringsW(c.source, buffer, MAX_PATH);
    EXPECT_EQ(std::u16string(buffer), c.expanded) << ToUtf8(c.source);
    EXPECT_EQ(needed, std::u16string_view(c.expanded).size() + 1) << ToUtf8(c.source);
    // The size needed counts the terminator and does not depend on the buffer: "50% off" gives 8
    // with room for 260 characters as well as for 1.
    EXPECT_EQ(ExpandEnvironmentStringsW(c.source, buffer, 1), needed) << ToUtf8(c.source);
  }
}

// The same settings in each encoding a profile file may have.
std::string Encode(const std::u16string& text, const char* encoding) {
  if (std::string_view(encoding) == "utf-16") {
    // The mark FF FE announces little-endian UTF-16, so the loop writes the low byte of each unit
    // before the high one.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    return bytes;
  }
  std::string bytes = ToUtf8(text);
  return std::string_view(encoding) == "utf-8 bom" ? "\xEF\xBB\xBF" + bytes : bytes;
}

std::u16string Profile(const char16_t* section, const char16_t* key, const char16_t* fallback,
                       const char16_t* file, DWORD size = 260) {
  // The '#' filling makes the check below meaningful: a NUL at `length` can only come from the
  // call.
  std::u16string buffer(size, u'#');
  DWORD length = GetPrivateProfileStringW(section, key, fallback, buffer.data(), size, file);
  EXPECT_EQ(buffer[length], u'\0');
  return buffer.substr(0, length);
}

TEST(ProfileFiles, ReadEveryEncoding) {
  ScopedMachine machine;
  // The text covers the reader's trimming rules: blanks around the equals sign and inside the
  // section brackets are dropped, quotes are removed but the blanks within them stay. One key
  // occurs in two sections, so a search that ignores sections would return the wrong value.
  const std::u16string text =
      u"; status texts\r\n"
      u"[English]\r\n"
      u"45000201 = Ribbon out \u00e9\r\n"
      u"ABCD=\"  quoted  \"\r\n"
      u"Empty=\r\n"
      u"[ Other ]\r\n"
      u"45000201=other section\r\n";
  // The same path is rewritten in each round, so the reader has to notice the new contents and
  // cannot go on using what it read before.
  for (const char* encoding : {"utf-16", "utf-8 bom", "utf-8"}) {
    const char16_t* file = u"C:\\Windows\\status.ini";
    WriteMachineFile(file, Encode(text, encoding));
    SCOPED_TRACE(encoding);
    EXPECT_EQ(Profile(u"English", u"45000201", nullptr, file), u"Ribbon out \u00e9");
    EXPECT_EQ(Profile(u"ENGLISH", u"abcd", nullptr, file), u"  quoted  ");
    // A key that is present with no value gives an empty string; the default is only for a missing
    // key.
    EXPECT_EQ(Profile(u"English", u"Empty", u"default", file), u"");
    EXPECT_EQ(Profile(u"other", u"45000201", nullptr, file), u"other section");
    // A bare file name is looked for in the Windows folder.
    EXPECT_EQ(Profile(u"English", u"45000201", nullptr, u"status.ini"), u"Ribbon out \u00e9");
  }
}

TEST(ProfileFiles, MissingEntriesAndShortBuffers) {
  ScopedMachine machine;
  const char16_t* file = u"C:\\v.ini";
  WriteMachineFile(
      file, "[pVersion]\nDriverVer=2.113.0.7\nLong=" + std::string(300, 'x') + "\n[Second]\n");
  EXPECT_EQ(Profile(u"pVersion", u"DriverVer", u"2.113.0.0", file), u"2.113.0.7");
  // Trailing blanks of the default are removed before it is returned.
  EXPECT_EQ(Profile(u"pVersion", u"Missing", u"2.113.0.0  ", file), u"2.113.0.0");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Profile(u"English", u"45000201", nullptr, u"C:\\none.ini"), u"");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A value longer than the buffer is cut to one less than its size.
  EXPECT_EQ(Profile(u"pVersion", u"Long", nullptr, file), std::u16string(259, u'x'));
  // Four places hold three characters and the terminator.
  EXPECT_EQ(Profile(u"pVersion", u"DriverVer", nullptr, file, 4), u"2.1");
  // Without a key the section's keys, without a section the sections, each NUL-ended.
  EXPECT_EQ(Profile(u"pVersion", nullptr, nullptr, file), std::u16string(u"DriverVer\0Long\0", 15));
  // The names contain NULs, so the expected string needs an explicit length: 8 + 1 + 6 + 1 = 16.
  // The further NUL that closes the list is not counted, but Profile checks that it is there.
  EXPECT_EQ(Profile(nullptr, nullptr, nullptr, file), std::u16string(u"pVersion\0Second\0", 16));

  WriteMachineFile(u"C:\\n.ini", "[n]\nten=10\nhex=0x1F\nneg=-3\nword=abc\n");
  // A value that is no number gives 0, while a missing key gives the fallback 77. A negative
  // number comes back in its unsigned form.
  struct Case {
    const char16_t* key;
    UINT value;
  } cases[] = {
      {u"ten", 10}, {u"hex", 31}, {u"neg", static_cast<UINT>(-3)}, {u"word", 0}, {u"none", 77}};
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileIntW(u"n", c.key, 77, u"C:\\n.ini"), c.value) << ToUtf8(c.key);
}

// What is no regular file is refused at once, as a file that cannot be read: a FIFO without
// a writer (whose open would wait for one), a device that never ends, a folder; so is a file
// past the reader's bound, while one of several megabytes is read.
TEST(ProfileFiles, OnlyRegularFilesOfBoundedSizeAreRead) {
  ScopedMachine machine;
  const fs::path fifo = *HostPath(u"C:\\Windows\\fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string entry = "[English]\r\n45000201=Ribbon out\r\n";
  // A comment line of 4 MiB stands before the entry, so the value is found only if the reader gets
  // through all of it.
  const std::string padding = "; " + std::string(4 << 20, 'x') + "\r\n";
  WriteMachineFile(u"C:\\Windows\\large.ini", padding + entry);
  WriteMachineFile(u"C:\\Windows\\huge.ini", entry);
  // Growing the file to 64 MiB leaves the valid entry at its start. The default can therefore only
  // be returned because of the size.
  std::filesystem::resize_file(*HostPath(u"C:\\Windows\\huge.ini"), 64 << 20);
  struct Case {
    const char16_t* file;
    const char16_t* value;
  } cases[] = {
      {u"C:\\Windows\\large.ini", u"Ribbon out"},
      {u"C:\\Windows\\fifo.ini", u"none"},
      {u"Z:\\dev\\zero", u"none"},
      {u"C:\\Windows", u"none"},
      {u"C:\\Windows\\huge.ini", u"none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.file));
    const bool refused = std::u16string_view(c.value) == u"none";
    // Cleared in each round, so that a successful read is seen to leave no error and an error seen
    // below comes from this call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Profile(u"English", u"45000201", u"none", c.file), c.value);
    EXPECT_EQ(GetLastError(), refused ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
    // "Ribbon out" has no digits and reads as 0, so 0 means that the file was read and 7, the
    // fallback, that it was refused.
    EXPECT_EQ(GetPrivateProfileIntW(u"English", u"45000201", 7, c.file), refused ? 7u : 0u);
  }
}

}  // namespace
}  // namespace winplat
