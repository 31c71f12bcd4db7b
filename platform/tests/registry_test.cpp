/*
 * Drives the registry calls against a store on disk and checks the error codes, types, sizes and
 * bytes they hand back. Tests work through key handles; two go round them, one damaging the
 * store's file by hand and one loading it with ReadHive to count what was really written. RunPeer
 * starts a second program on the same store, so that sharing between processes is tested as well
 * as calls within one. The tests need an empty store to begin with: one expects a key to be newly
 * created, another expects TLV820 to be absent from a key where a different test writes it.
 */
#include "registry/hive.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace winplat {
namespace {

namespace fs = std::filesystem;

// Creating this path also creates the keys above it; ErrorsOfKeysAndValues relies on that when it
// tries to delete CurrentVersion while Run is still below it.
constexpr const char16_t* kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Holds the machine as a member, so gtest builds one for each test and destroys it afterwards.
class Registry : public ::testing::Test {
 protected:
  testing::ScopedMachine machine_;
};

// The size is in bytes, not characters, and for strings it must count the terminating null.
std::vector<BYTE> Bytes(const void* data, size_t size) {
  auto* bytes = static_cast<const BYTE*>(data);
  return {bytes, bytes + size};
}

// Sizes are two bytes a character, null included: the TLV820 path has 32 characters, so (32 + 1) *
// 2 = 66. The Multi literal is a, null, b, c, null plus the literal's own null, 6 * 2 = 12. The
// nameless value is the key's default one, and the last name holds characters that a text store
// could confuse with its own syntax.
TEST_F(Registry, ValuesOfEveryTypeSurviveAReopen) {
  const DWORD number = 0x12345678;
  const BYTE binary[] = {0, 1, 2, 0xFF};
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {u"TLV820", REG_SZ, Bytes(u"C:\\Windows\\System32\\TLV820SM.exe", 66)},
      {u"Expand", REG_EXPAND_SZ, Bytes(u"%SystemRoot%\\x", 30)},
      {u"Number", REG_DWORD, Bytes(&number, sizeof number)},
      {u"Binary", REG_BINARY, Bytes(binary, sizeof binary)},
      {u"Multi", REG_MULTI_SZ, Bytes(u"a\0bc\0", 12)},
      {u"", REG_SZ, Bytes(u"default", 16)},
      {u"Empty", REG_BINARY, {}},
      {u"odd=[name]%\n", REG_SZ, Bytes(u"x", 4)},
  };
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, kRunKey, &key), ERROR_SUCCESS);
  for (const Case& c : cases)
    ASSERT_EQ(
        RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
        ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Only the handle is new here, so the values must come from the store and not from state kept
  // with the closed handle.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const Case& c : cases) {
    DWORD type = 0;
    BYTE buffer[128];
    // Goes in as the room in the buffer and comes back as the bytes stored; it is reset for each
    // case because the previous query overwrote it. The longest value, 66 bytes, fits in 128.
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), c.data);
  }
  RegCloseKey(key);
}

// The value is five letters and a null, 12 bytes. A query without a buffer succeeds and reports
// 12; one with 4 bytes of room fails but still reports 12, so a caller can allocate and ask again.
// A buffer without a size is refused, since its room is unknown.
TEST_F(Registry, SizeQueriesAndShortBuffers) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\V820", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char16_t text[] = u"hello";
  ASSERT_EQ(
      RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
      ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);
  BYTE small[4];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, small, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// The disposition tells the two creations apart: the second spells the same path in other letter
// case, so it must open the first key and not add another.
TEST_F(Registry, KeysAndValueNamesIgnoreLetterCase) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vendor\\V820", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const DWORD one = 1;
  ASSERT_EQ(
      RegSetValueExW(key, u"AutoRbCheck", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
      ERROR_SUCCESS);
  RegCloseKey(key);

  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\VENDOR\\v820", 0, nullptr, 0, KEY_READ,
                            nullptr, &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(again, u"autorbcheck", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  RegCloseKey(again);
}

TEST_F(Registry, ErrorsOfKeysAndValues) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"\\Leading", &key), ERROR_BAD_PATHNAME);
  // A number that no call here handed out as a handle.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x4444)), ERROR_INVALID_HANDLE);

  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, kRunKey, &key), ERROR_SUCCESS);
  // Deleting a value that was never set is an error, not a silent success.
  EXPECT_EQ(RegDeleteValueW(key, u"TLV820"), ERROR_FILE_NOT_FOUND);
  const char16_t path[] = u"x";
  ASSERT_EQ(
      RegSetValueExW(key, u"TLV820", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path),
      ERROR_SUCCESS);
  // Removes the value under another spelling; the query after it uses the original one to show
  // that no second entry was left.
  EXPECT_EQ(RegDeleteValueW(key, u"tlv820"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, u"TLV820", nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);

  // A new handle on a root works as the root does.
  HKEY root = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"", 0, KEY_ALL_ACCESS, &root), ERROR_SUCCESS);
  EXPECT_NE(root, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(RegQueryValueExW(root, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  HKEY below = nullptr;
  EXPECT_EQ(RegOpenKeyW(root, kRunKey, &below), ERROR_SUCCESS);
  RegCloseKey(below);
  RegCloseKey(root);

  // Rights belong to the handle, not the key: the handle in key can still write to the same Run.
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(readOnly, u"TLV820", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), 4),
            ERROR_ACCESS_DENIED);
  // TLV820 was already deleted above, so this answer also shows that the right to write is checked
  // before the value is looked up.
  EXPECT_EQ(RegDeleteValueW(readOnly, u"TLV820"), ERROR_ACCESS_DENIED);

  // A key with subkeys stays; a deleted key's handles report it.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
            ERROR_ACCESS_DENIED);
  // Both key and readOnly are still open on Run; they are left open on purpose for the checks that
  // follow.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kRunKey), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kRunKey), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetValueExW(key, u"TLV820", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), 4),
            ERROR_KEY_DELETED);
  // The value is missing as well, so a deleted key has to be noticed before the value is searched
  // for, or this would be ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegQueryValueExW(readOnly, u"TLV820", nullptr, nullptr, nullptr, nullptr),
            ERROR_KEY_DELETED);
  RegCloseKey(key);
  RegCloseKey(readOnly);
}

// The key is created while the store is sound, which also puts the file on disk. The line appended
// afterwards must make the next write fail, and a failed write must not replace the file.
TEST_F(Registry, ACorruptStoreIsReportedAndKept) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\V820", &key), ERROR_SUCCESS);
  const fs::path store = machine_.Root() / "registry" / "hive.reg";
  ASSERT_TRUE(fs::exists(store));
  {
    std::FILE* f = std::fopen(store.c_str(), "a");
    std::fputs("garbage line\n", f);
    std::fclose(f);
  }
  // Measured after the garbage went in, so a rewrite that dropped the bad line would show as a
  // smaller file.
  const auto before = fs::file_size(store);
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(fs::file_size(store), before);
  RegCloseKey(key);
}

// Runs the peer program with the test's machine; returns its exit status and output.
int RunPeer(std::vector<std::string> args, std::string* output = nullptr) {
  // The peer is looked for beside the test's own executable, so the working directory doesn't
  // matter.
  fs::path peer = fs::read_symlink("/proc/self/exe").parent_path() / "winplat_registry_peer";
  args.insert(args.begin(), peer.string());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change or go away before the
  // spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // The child writes only, so it drops its copy of the reading end.
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  // Passing on environ gives the child this process's environment. The result is an error number,
  // zero on success, and is looked at only once the pipe has been closed.
  int spawned = posix_spawn(&pid, peer.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string out;
  char chunk[256];
  ssize_t n;
  // Reading ends when no writer is left, which is why the parent closed its own writing end first.
  // Draining before waitpid also keeps a child with much output from blocking on a full pipe.
  while ((n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0)
    out.append(chunk, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (output) *output = out;
  // A peer ended by a signal gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The peer exits with 0 when it found the value and 1 when the query failed, so the Absent case
// shows that its success is not unconditional.
TEST_F(Registry, AnotherProcessReadsWhatThisOneWrote) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\V820Test", &key), ERROR_SUCCESS);
  const char16_t text[] = u"written here";
  ASSERT_EQ(
      RegSetValueExW(key, u"Shared", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
      ERROR_SUCCESS);
  std::string output;
  EXPECT_EQ(RunPeer({"get", "Shared"}, &output), 0);
  EXPECT_EQ(output, "written here");
  EXPECT_EQ(RunPeer({"get", "Absent"}), 1);
  RegCloseKey(key);
}

// Two processes write 40 values each to one key at the same time. If either saved a stale copy of
// the store over the other's work, fewer than 80 would remain.
TEST_F(Registry, ConcurrentWritersLoseNothing) {
  constexpr int kCount = 40;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\V820Test", &key), ERROR_SUCCESS);
  int peerStatus = -1;
  std::thread peer([&] { peerStatus = RunPeer({"set", "peer", std::to_string(kCount)}); });
  for (int i = 0; i < kCount; ++i) {
    // Two letters make each name unique even when case is ignored: 0 gives hereAa, 25 hereZa, 26
    // hereAb and 39 hereNb.
    std::u16string name = u"here" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                          std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
    DWORD data = static_cast<DWORD>(i);
    ASSERT_EQ(
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), 4),
        ERROR_SUCCESS);
  }
  // peerStatus is written by the thread, so it may be read only after the join.
  peer.join();
  EXPECT_EQ(peerStatus, 0);

  // Reads the stored hive itself, where the root key is spelled out by name and not given as a
  // handle.
  registry::Hive hive;
  ASSERT_EQ(registry::ReadHive(hive), ERROR_SUCCESS);
  registry::Key* stored = hive.Find(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\V820Test");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->values.size(), 2u * kCount);
  for (int i = 0; i < kCount; ++i) {
    std::u16string name = u"peer";
    for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
    EXPECT_NE(stored->FindValue(name), nullptr) << i;
  }
  RegCloseKey(key);
}

}  // namespace
}  // namespace winplat
