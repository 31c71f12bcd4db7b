/*
 * Exercises the blocking named pipe calls from both ends: opening and connecting, message and byte
 * reads, flushing, instance limits, refusals, and what is left when one side goes away. The
 * fixture supplies a machine with its own root directory, and its helpers record the handles they
 * open so that they are closed before that machine goes. A server instance must exist before a
 * client can open the name, but the client may open and even write before the server connects.
 * Where both ends would block at once, one runs on a thread or in the winplat_pipes_helper
 * process; the last test forks a child that changes its user.
 */
#include <windows.h>

#include "child_process.h"
#include "pipes/handshake.h"
#include "pipes/pipe_socket.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/waits.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using winplat::testing::ChildProcess;

constexpr const WCHAR* kName = u"\\\\.\\pipe\\TestPipe";
constexpr DWORD kMessagePipe = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE;

class Pipes : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the kept handles are closed while machine_
  // still exists. This also cleans up after a test that a failed ASSERT ended early.
  ~Pipes() override {
    for (HANDLE handle : handles_) CloseHandle(handle);
  }

  // Records only valid handles but returns the value either way, so a test can compare it with
  // INVALID_HANDLE_VALUE. On failure it makes no further call, which leaves the last error of the
  // open for the test to check.
  HANDLE Keep(HANDLE handle) {
    if (handle != INVALID_HANDLE_VALUE) handles_.push_back(handle);
    return handle;
  }
  // Closes a kept handle before the end of the test.
  void Close(HANDLE handle) {
    // Without this the destructor would close the same value a second time.
    std::erase(handles_, handle);
    CloseHandle(handle);
  }

  // Each successful call adds one more instance of the same name. The default open mode has no
  // FILE_FLAG_OVERLAPPED, so calls on the handle block.
  HANDLE Server(DWORD pipeMode = kMessagePipe, DWORD maxInstances = PIPE_UNLIMITED_INSTANCES,
                DWORD openMode = PIPE_ACCESS_DUPLEX) {
    return Keep(CreateNamedPipeW(kName, openMode, pipeMode, maxInstances, 4096, 4096, 0, nullptr));
  }
  // A new client end reads in byte mode even on a message pipe, until MessageMode switches it.
  HANDLE Client(const WCHAR* name = kName) {
    return Keep(
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  }
  static void MessageMode(HANDLE pipe) {
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr));
  }

  // A failed ASSERT here leaves only the helper; the test itself goes on. An empty string becomes
  // a write of zero bytes, which a message pipe carries as a message of its own.
  static void Write(HANDLE pipe, const std::string& bytes) {
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    EXPECT_EQ(done, bytes.size());
  }
  // One read of at most `size` bytes; the last error tells whether more of the message is left.
  static std::string Read(HANDLE pipe, DWORD size = 256, BOOL* ok = nullptr) {
    std::string bytes(size, '\0');
    DWORD done = 0;
    // Cleared so that an error a test finds after the read comes from this read and not from an
    // earlier call.
    SetLastError(ERROR_SUCCESS);
    BOOL result = ReadFile(pipe, bytes.data(), size, &done, nullptr);
    if (ok) *ok = result;
    // The count holds for a read that fails with ERROR_MORE_DATA too, so the part that fitted is
    // still returned.
    bytes.resize(done);
    return bytes;
  }

  // Accepts the client that opened the pipe, whether before or during the call.
  static void Accept(HANDLE server) {
    // A client that opened first makes the call return FALSE with ERROR_PIPE_CONNECTED, which here
    // counts as success.
    if (!ConnectNamedPipe(server, nullptr)) {
      ASSERT_EQ(GetLastError(), DWORD(ERROR_PIPE_CONNECTED));
    }
  }

  const std::filesystem::path& Root() const { return machine_.Root(); }

 private:
  winplat::testing::ScopedMachine machine_;
  std::vector<HANDLE> handles_;
};

TEST_F(Pipes, MessageGoesBothWaysUntilTheServerDisconnects) {
  HANDLE server = Server();
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // Names compare without regard to letter case or the kind of slash.
  HANDLE client = Client(u"//./PIPE/testpipe");
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  MessageMode(client);
  // Written before the server has connected; the message waits in the pipe for the server's first
  // read.
  Write(client, "ping");

  EXPECT_FALSE(ConnectNamedPipe(server, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_CONNECTED));
  EXPECT_EQ(Read(server), "ping");
  // The client reads on a thread because the flush below returns only once the reply has been
  // taken; on a single thread the test would hang there. The second read finds no message and ends
  // with the disconnect.
  std::thread reader([&] {
    EXPECT_EQ(Read(client), "IDOK");
    BOOL ok = TRUE;
    EXPECT_EQ(Read(client, 256, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
  });
  Write(server, "IDOK");
  // Disconnecting discards what the client has not read yet, so the flush must come first.
  EXPECT_TRUE(FlushFileBuffers(server));
  EXPECT_TRUE(DisconnectNamedPipe(server));
  reader.join();
  DWORD done = 0;
  // The same lost connection shows as ERROR_NO_DATA to a writer, where the reader got
  // ERROR_BROKEN_PIPE.
  EXPECT_FALSE(WriteFile(client, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_DATA));
  // The instance is not connected until it waits again.
  EXPECT_FALSE(ReadFile(server, &done, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_NOT_CONNECTED));
}

TEST_F(Pipes, ConnectWaitsForTheNextClient) {
  HANDLE server = Server();
  std::atomic<BOOL> connected = FALSE;
  std::atomic<bool> calling = false;
  std::thread waiter([&] {
    calling = true;
    connected = ConnectNamedPipe(server, nullptr);
  });
  // A client that came before the call would make it fail with ERROR_PIPE_CONNECTED.
  ASSERT_TRUE(winplat::testing::WaitUntil([&] { return calling.load(); }));
  // The flag is set just before the call, so the pause gives the thread time to get into
  // ConnectNamedPipe and shows that it blocks there.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(connected);
  HANDLE client = Client();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  waiter.join();
  EXPECT_TRUE(connected);
  Write(client, "after");
  EXPECT_EQ(Read(server), "after");
}

TEST_F(Pipes, OpenTellsMissingFromBusyAndWaitsForAFreeInstance) {
  EXPECT_EQ(Client(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  DWORD start = GetTickCount();
  // With no instance at all there is nothing to wait for, so even an endless wait must return
  // promptly.
  EXPECT_FALSE(WaitNamedPipeW(kName, NMPWAIT_WAIT_FOREVER));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_LT(GetTickCount() - start, 1000u);

  HANDLE server = Server();
  HANDLE first = Client();
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // The instance limit does not matter here: the only instance that exists already has its client.
  EXPECT_EQ(Client(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_BUSY));
  start = GetTickCount();
  EXPECT_FALSE(WaitNamedPipeW(kName, 200));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SEM_TIMEOUT));
  EXPECT_GE(GetTickCount() - start, 200u);

  // Disconnected, the instance stays busy until the server waits for a client again.
  Accept(server);
  ASSERT_TRUE(DisconnectNamedPipe(server));
  EXPECT_EQ(Client(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_BUSY));
  // WaitNamedPipeW succeeds only while an instance is listening, so the connect has to run beside
  // it. The open that follows is what lets the connect return, hence the join after it.
  std::thread waiter([&] { EXPECT_TRUE(ConnectNamedPipe(server, nullptr)); });
  EXPECT_TRUE(WaitNamedPipeW(kName, 5000));
  EXPECT_NE(Client(), INVALID_HANDLE_VALUE);
  waiter.join();
}

TEST_F(Pipes, MessageReadModeHandsOutAMessageInPartsByteModeDoesNotComplain) {
  HANDLE server = Server();
  HANDLE client = Client();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  Accept(server);

  Write(client, "0123456789");
  Write(client, "next");
  BOOL ok = TRUE;
  // Ten bytes read four at a time: "0123" and "4567" fail with ERROR_MORE_DATA, "89" finishes the
  // message and succeeds. The following read starts at the next message.
  EXPECT_EQ(Read(server, 4, &ok), "0123");
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(Read(server, 4, &ok), "4567");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(Read(server, 4, &ok), "89");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Read(server), "next");

  // The client is still in byte read mode; an empty message is a message all the same.
  Write(server, "abcdef");
  Write(server, "");
  Write(server, "end");
  // In byte mode a partial read succeeds and the rest stays for the next one. Reading "ef" returns
  // two bytes of the four asked for: it stops at the end of that write instead of running on.
  EXPECT_EQ(Read(client, 4, &ok), "abcd");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Read(client, 4, &ok), "ef");
  // Success with zero bytes is how the empty message shows; a broken connection would also give no
  // bytes, but with a failure.
  EXPECT_EQ(Read(client, 4, &ok), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Read(client), "end");
}

TEST_F(Pipes, RefusesWhatItCannotServe) {
  // Each row spoils one argument and keeps the others valid, so the error can only come from that
  // one. The count of 256 is the first above PIPE_UNLIMITED_INSTANCES, which is 255.
  struct Case {
    const char* what;
    const WCHAR* name;
    DWORD openMode;
    DWORD pipeMode;
    DWORD maxInstances;
    DWORD error;
  } cases[] = {
      {"no name after the prefix", u"\\\\.\\pipe\\", PIPE_ACCESS_DUPLEX, kMessagePipe, 1,
       ERROR_INVALID_NAME},
      {"a file path", u"C:\\pipe", PIPE_ACCESS_DUPLEX, kMessagePipe, 1, ERROR_INVALID_NAME},
      {"non-blocking", kName, PIPE_ACCESS_DUPLEX, kMessagePipe | PIPE_NOWAIT, 1,
       ERROR_NOT_SUPPORTED},
      {"message reads of a byte pipe", kName, PIPE_ACCESS_DUPLEX, PIPE_READMODE_MESSAGE, 1,
       ERROR_INVALID_PARAMETER},
      {"no direction", kName, 0, kMessagePipe, 1, ERROR_INVALID_PARAMETER},
      {"no instances", kName, PIPE_ACCESS_DUPLEX, kMessagePipe, 0, ERROR_INVALID_PARAMETER},
      {"too many instances", kName, PIPE_ACCESS_DUPLEX, kMessagePipe, 256, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        Keep(CreateNamedPipeW(c.name, c.openMode, c.pipeMode, c.maxInstances, 0, 0, 0, nullptr)),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }

  // The result is not needed: the fixture keeps the instance open, which gives the client below
  // something to connect to.
  Server(PIPE_TYPE_BYTE);
  HANDLE client = Client();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  DWORD mode = PIPE_READMODE_MESSAGE;
  EXPECT_FALSE(SetNamedPipeHandleState(client, &mode, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // A plain file is no pipe, and a client end cannot wait for clients; both give
  // ERROR_INVALID_FUNCTION, unlike the wrong mode on a real pipe above.
  HANDLE file = Keep(CreateFileW(u"C:\\plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_FALSE(SetNamedPipeHandleState(file, &mode, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FUNCTION));
  EXPECT_FALSE(ConnectNamedPipe(client, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FUNCTION));
}

TEST_F(Pipes, InstancesServeClientsSideBySideUpToTheirLimit) {
  HANDLE one = Server(kMessagePipe, 2);
  HANDLE two = Server(kMessagePipe, 2);
  ASSERT_NE(two, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Server(kMessagePipe, 2), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_BUSY));
  // Two instances exist, so this cannot be the first. That is reported as ERROR_ACCESS_DENIED even
  // though the limit of two is reached as well.
  EXPECT_EQ(Keep(CreateNamedPipeW(kName, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                  kMessagePipe, 2, 0, 0, 0, nullptr)),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

  // The reads below expect clients to be given instances in the order of creation: a gets one, b
  // gets two.
  HANDLE a = Client();
  HANDLE b = Client();
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Client(), INVALID_HANDLE_VALUE);
  Accept(one);
  Accept(two);
  Write(a, "from a");
  Write(b, "from b");
  EXPECT_EQ(Read(one), "from a");
  EXPECT_EQ(Read(two), "from b");
}

TEST_F(Pipes, ClosingTheLastInstanceRemovesThePipe) {
  HANDLE server = Server();
  HANDLE client = Client();
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  struct stat folder {};
  ASSERT_EQ(::stat((Root() / "pipes").c_str(), &folder), 0);
  // Only the owner may enter the folder that holds the sockets.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  Close(server);
  BOOL ok = TRUE;
  Read(client, 16, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
  EXPECT_EQ(Client(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  for (const auto& entry : std::filesystem::directory_iterator(Root() / "pipes"))
    EXPECT_NE(entry.path().extension(), ".sock") << entry.path();

  // The name can be created afresh at once, even though the old client handle is still open.
  EXPECT_NE(Server(), INVALID_HANDLE_VALUE);
  EXPECT_NE(Client(), INVALID_HANDLE_VALUE);
}

TEST_F(Pipes, FlushWaitsUntilTheOtherEndHasRead) {
  HANDLE server = Server();
  HANDLE client = Client();
  Accept(server);
  Write(server, "reply");
  std::atomic<bool> flushed = false;
  std::thread flusher([&] {
    EXPECT_TRUE(FlushFileBuffers(server));
    flushed = true;
  });
  // The reply is still unread, so the flush must not have returned. A thread that starts late
  // cannot make this check fail.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(flushed);
  EXPECT_EQ(Read(client), "reply");
  flusher.join();
  EXPECT_TRUE(flushed);
}

TEST_F(Pipes, AnotherProcessTalksToThePipe) {
  HANDLE server = Server();
  // The server side runs on a thread because the test itself blocks on the child's output.
  std::thread serve([&] {
    Accept(server);
    // The helper sends "hi" as UTF-16 with its NUL: three units of two bytes, six in all. The
    // explicit length keeps the zero bytes, at which a plain literal would be cut.
    EXPECT_EQ(Read(server), std::string("h\0i\0\0\0", 6));
    // Eight bytes without a NUL; the helper halves the count and prints four characters.
    Write(server, std::string("I\0D\0O\0K\0", 8));
    FlushFileBuffers(server);
    DisconnectNamedPipe(server);
  });
  ChildProcess child("winplat_pipes_helper", {"send", "\\\\.\\pipe\\testpipe", "hi"});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.ReadLine(), "IDOK");
  EXPECT_EQ(child.Wait(), 0);
  serve.join();
}

TEST_F(Pipes, APipeBelongsToOneProcessUntilItEnds) {
  ChildProcess child("winplat_pipes_helper", {"serve", "\\\\.\\pipe\\TestPipe"});
  // The helper prints this line only after creating the pipe, so from here on the name is taken.
  ASSERT_EQ(child.ReadLine(), "ready");
  // The helper's pipe allows one instance, yet the error is ERROR_ACCESS_DENIED and not
  // ERROR_PIPE_BUSY: belonging to another process decides.
  EXPECT_EQ(Server(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  HANDLE client = Client();
  EXPECT_NE(client, INVALID_HANDLE_VALUE);
  Close(client);

  // A server that ends without closing leaves its socket file, which serves nobody.
  child.Kill();
  // The left-over file must count as a missing pipe, not a busy one, and must not keep this
  // process from creating the name.
  EXPECT_EQ(Client(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_NE(Server(), INVALID_HANDLE_VALUE);
  EXPECT_NE(Client(), INVALID_HANDLE_VALUE);
}

// Makes the right to pass file rights effective again after a change of user.
bool RaiseDacOverride() {
  // Version 3 splits the capability sets over two 32-bit elements, and pid 0 means the caller.
  // CAP_DAC_OVERRIDE is below 32, so its bit lies in data[0].
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const __u32 bit = 1u << CAP_DAC_OVERRIDE;
  // Only a permitted capability can be made effective. Leaving user 0 clears the effective set,
  // while PR_SET_KEEPCAPS, set before the change, preserves the permitted one.
  if (!(data[0].permitted & bit)) return false;
  data[0].effective |= bit;
  return ::syscall(SYS_capset, &header, data) == 0;
}

// A client that runs as another user is refused, whether the socket's file rights stop it or,
// past them, the server's check of its peer does.
TEST_F(Pipes, AClientOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a client as another user";
  ASSERT_NE(Server(), INVALID_HANDLE_VALUE);
  const std::u16string name = *winplat::pipes::PipeNameOf(kName);
  const std::filesystem::path socket = winplat::pipes::FilesOf(name).socket;
  // Exit codes for a child that could not prepare itself; ERROR_ACCESS_DENIED is 5, so neither can
  // pass for the expected refusal.
  constexpr int kNoRights = 100, kNoUser = 101;
  for (bool pastRights : {false, true}) {
    SCOPED_TRACE(pastRights ? "past the file rights" : "stopped by the file rights");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The exit code is the pipe call's error.
      ::prctl(PR_SET_KEEPCAPS, 1);
      // The groups are changed before the user, because afterwards the process no longer has the
      // right to. Setting the real, effective and saved ids together leaves no root id to go back
      // to.
      if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
          ::setresuid(65534, 65534, 65534) != 0)
        ::_exit(kNoUser);
      // In the first round the right stays permitted but not effective, so the file rights still
      // apply to the child.
      if (pastRights && !RaiseDacOverride()) ::_exit(kNoRights);
      // An exit status carries only eight bits, hence the mask below. The child leaves through
      // _exit, so it runs neither the fixture's destructor nor exit handlers on its copy of the
      // parent's state.
      const DWORD error =
          winplat::pipes::Greet(name, socket, winplat::pipes::kHelloConnect).error;
      ::_exit(static_cast<int>(error & 0xFF));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoRights) continue;  // no right to keep: the first case holds
    EXPECT_EQ(WEXITSTATUS(status), int(ERROR_ACCESS_DENIED));
  }
  // The pipe still serves its own user.
  EXPECT_NE(Client(), INVALID_HANDLE_VALUE);
}

}  // namespace
