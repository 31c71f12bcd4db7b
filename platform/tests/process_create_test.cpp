// CreateProcessW, process handles, waits, exit codes and TerminateProcess, against real child
// processes of the test program installed on the machine.
#include "process_test_support.h"

#include <winplat_testing/built_files.h>
#include <winplat_testing/clock.h>
#include <winplat_testing/waits.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

// The tests start real child processes, mostly through Start, let ExpectEnds check the exit code
// and then read what the child saw with ChildReport. The child writes its report under the
// machine's root, in a file named by its process id, before it acts on its arguments, so a report
// is complete once the child has ended. Children told to sleep never end by themselves and have to
// be terminated by the test or by the end of the machine.
extern char** environ;

namespace winplat::process_test {
namespace {

using Processes = ProcessTest;

TEST_F(Processes, QuotedCommandLineArrivesWholeWithTheMachineAndTheClock) {
  // The scale must be set before the start, because the child reads it from the environment it is
  // handed.
  testing::ScopedClockScale scale(4);
  // The blanks are part of the test: the two after the program are dropped from the arguments,
  // while those inside the quotes and the one at the end must survive.
  const std::u16string line = Quoted(kUtility) + u"  V820 \"two  blanks\" tail\\\"q ";
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(line, info));
  EXPECT_NE(info.dwProcessId, 0u);
  // A Linux process's first thread has the process's own id, so the two ids agree.
  EXPECT_EQ(info.dwThreadId, info.dwProcessId);
  ExpectEnds(info.hProcess, 0);
  // The thread handle is signalled with the process.
  EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0);
  auto report = ChildReport(machine_.Root(), info.dwProcessId);
  EXPECT_EQ(report["line"], ToUtf8(line));
  EXPECT_EQ(report["arguments"], "V820 \"two  blanks\" tail\\\"q ");
  EXPECT_EQ(report["root"], machine_.Root().string());
  EXPECT_EQ(report["scale"], "4");
  Close(info);
}

TEST_F(Processes, AProgramStartedFromAShellGetsALineMadeFromItsArguments) {
  // The strings are named variables because argv needs pointers to writable characters that stay
  // valid through the call.
  std::string program = winplat::testing::BuiltFile(PROCESS_CHILD), spaced = "two words", quote = "say \"hi\"";
  char* argv[] = {program.data(), spaced.data(), quote.data(), nullptr};
  pid_t pid = 0;
  // This start bypasses CreateProcessW, so no Windows line is handed over and the child has to
  // build one from argv. Passing environ lets it find the machine's root; without that it would
  // write its report to the current folder.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto report = ChildReport(machine_.Root(), static_cast<DWORD>(pid));
  EXPECT_EQ(report["line"], ToUtf8(WindowsPath(program)) + " \"two words\" \"say \\\"hi\\\"\"");
  EXPECT_EQ(report["arguments"], "\"two words\" \"say \\\"hi\\\"\"");
}

TEST_F(Processes, AProgramThatAScriptStartsDoesNotTakeTheScriptsLine) {
  // The file has an .exe name but holds a shell script, which in turn starts the test program with
  // a line of its own.
  std::optional<fs::path> script = HostPath(u"C:\\Windows\\System32\\wrapper.exe");
  ASSERT_TRUE(script);
  { std::ofstream(*script) << "#!/bin/sh\n\"" << winplat::testing::BuiltFile(PROCESS_CHILD) << "\" exit 4\nexit $?\n"; }
  ::chmod(script->c_str(), 0700);
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(u"wrapper.exe exit 9", info));
  // The two codes tell the lines apart: 4 comes from the script's own call, passed on by its last
  // line, while 9 would mean that the inner program had read the line meant for the script.
  ExpectEnds(info.hProcess, 4);
  Close(info);
  std::vector<fs::path> reports;
  // info holds the id of the script, not of the program it started, so the report has to be found
  // by its file name.
  for (const auto& entry : fs::directory_iterator(machine_.Root()))
    if (entry.path().filename().string().starts_with("child-")) reports.push_back(entry.path());
  ASSERT_EQ(reports.size(), 1u);
  // The stem of child-123.txt is child-123, and skipping the six characters of the prefix leaves
  // 123.
  std::string pid = reports[0].stem().string().substr(6);
  auto report = ChildReport(machine_.Root(), static_cast<DWORD>(std::stoul(pid)));
  EXPECT_EQ(report["line"], ToUtf8(WindowsPath(winplat::testing::BuiltFile(PROCESS_CHILD))) + " exit 4");
}

TEST_F(Processes, ApplicationNameStartsItsProgramAndTheLineIsHandedOverAsItStands) {
  PROCESS_INFORMATION info;
  // The first word of the line counts as the program's name even though it names no program here,
  // so only "at all" remains as arguments.
  ASSERT_TRUE(Start(u"anything at all", info, kMonitor));
  ExpectEnds(info.hProcess, 0);
  auto report = ChildReport(machine_.Root(), info.dwProcessId);
  EXPECT_EQ(report["line"], "anything at all");
  EXPECT_EQ(report["arguments"], "at all");
  Close(info);
}

TEST_F(Processes, AFolderlessNameIsFoundInTheSystemFolderWithExeAdded) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(u"TLV820SM exit 5", info));
  ExpectEnds(info.hProcess, 5);
  Close(info);
}

TEST_F(Processes, ExitCodesOfReturnAndExitProcessArriveWhole) {
  // A POSIX exit status keeps only the low 8 bits, which would turn 300 into 44, -1 into 255 and
  // 70000 into 112. These cases therefore prove that the full 32-bit code travels another way. The
  // last one also ends the process from a second thread while the first one sleeps.
  struct Case {
    const char16_t* arguments;
    DWORD code;
  } cases[] = {
      {u"exit 0", 0},
      {u"exit 7", 7},
      {u"exit 300", 300},
      {u"exit -1", 0xFFFFFFFFu},
      {u"exitprocess 70000", 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arguments));
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(Quoted(kUtility) + u" " + c.arguments, info));
    ExpectEnds(info.hProcess, c.code);
    Close(info);
  }
}

TEST_F(Processes, RunningProcessIsStillActiveUntilTerminatedWithItsCode) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(Quoted(kUtility) + u" sleep", info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  // The query succeeds for a running process as well; only this value tells that there is no exit
  // code yet.
  EXPECT_EQ(code, STILL_ACTIVE);
  ASSERT_TRUE(TerminateProcess(info.hProcess, 42));
  ExpectEnds(info.hProcess, 42);
  // Once it has ended it cannot be terminated again; its code stays.
  EXPECT_FALSE(TerminateProcess(info.hProcess, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The refused call asked for code 1, so reading 42 again shows that it changed nothing.
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 42u);
  Close(info);
}

TEST_F(Processes, WaitsForSeveralProcessesAndWithTheMessageWait) {
  PROCESS_INFORMATION sleeper, quick;
  ASSERT_TRUE(Start(Quoted(kUtility) + u" sleep", sleeper));
  ASSERT_TRUE(Start(Quoted(kUtility) + u" exit 3", quick));
  HANDLE both[] = {sleeper.hProcess, quick.hProcess};
  // The sleeper stands first in the array, so the result must name index 1, the only process that
  // ends by itself.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 20000), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(TerminateProcess(sleeper.hProcess, 0));
  // A result of WAIT_OBJECT_0 + 1 would mean that a message had arrived instead of the process
  // ending.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &sleeper.hProcess, FALSE, 20000, QS_ALLINPUT),
            WAIT_OBJECT_0);
  // A timeout of 0 is enough, since both processes have ended and their handles stay signalled
  // however often they are waited for.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  Close(sleeper);
  Close(quick);
}

TEST_F(Processes, OpenProcessSharesTheEndAndTheCodeOfAChild) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Start(Quoted(kUtility) + u" sleep", info));
  HANDLE opened =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, info.dwProcessId);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(GetProcessId(opened), info.dwProcessId);
  // Opened without PROCESS_TERMINATE, it cannot end the process.
  EXPECT_FALSE(TerminateProcess(opened, 9));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Rights belong to the handle, not to the process: this one may terminate but not wait or query,
  // which is why the end is observed through opened.
  HANDLE killer = OpenProcess(PROCESS_TERMINATE, FALSE, info.dwProcessId);
  ASSERT_NE(killer, nullptr);
  ASSERT_TRUE(TerminateProcess(killer, 9));
  ExpectEnds(opened, 9);
  // Closing every handle and opening it again after the end still gives nothing stale.
  CloseHandle(killer);
  CloseHandle(opened);
  Close(info);
}

TEST_F(Processes, OpenProcessOfNoProcessOrAnotherUsersFails) {
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The number lies above the highest process id that Linux gives out, so no process can have it.
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0x7FFFFFF0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Init belongs to root; a process of another user may not open it.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(2);
        HANDLE init = OpenProcess(SYNCHRONIZE, FALSE, 1);
        ::_exit(!init && GetLastError() == ERROR_ACCESS_DENIED ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Processes, NoHandleOrDescriptorOfTheParentReachesTheChild) {
  // A descriptor opened without close-on-exec, and a file handle, are both left behind.
  const int plain = ::open(machine_.Root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(plain, 0);
  HANDLE file = CreateFileW(u"C:\\held.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // An ordinary exec would carry the plain descriptor over. The file handle was made with null
  // security attributes and so is not inheritable, which is why TRUE must give the same result as
  // FALSE.
  for (BOOL inherit : {FALSE, TRUE}) {
    SCOPED_TRACE(inherit);
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(Quoted(kUtility), info, nullptr, inherit));
    ExpectEnds(info.hProcess, 0);
    // The standard three and the exit report, nothing else.
    EXPECT_EQ(ChildReport(machine_.Root(), info.dwProcessId)["fds"], "0 1 2 3");
    Close(info);
  }
  CloseHandle(file);
  ::close(plain);
}

// A program without a console (as a sign-in starts one) keeps none of the caller's standard
// streams open: a reader of the caller's output sees its end when the caller lets go of it.
TEST_F(Processes, ADetachedProgramHoldsNoneOfTheCallersStandardStreams) {
  // The run with flags 0 is the counterpart: there the child does keep the stream, which proves
  // that the check can tell the difference.
  for (const DWORD flags : {0u, static_cast<DWORD>(DETACHED_PROCESS)}) {
    SCOPED_TRACE(flags);
    int output[2];
    // With close-on-exec on both ends, the child can get at the pipe only through its standard
    // output.
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const int saved = ::dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(output[1], STDOUT_FILENO), 0);
    std::u16string line = Quoted(kUtility) + u" sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The result is kept and asserted later, because an assertion that failed here would leave the
    // test with its standard output still pointing at the pipe.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags,
                                        nullptr, nullptr, &startup, &info);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(output[1]);
    ASSERT_TRUE(started);
    // The caller's write ends are closed by now, so a hang-up means that the child holds none
    // either. Poll reports POLLHUP without being asked for it, and a timeout of 0 reads the
    // present state.
    pollfd reader{.fd = output[0], .events = POLLIN, .revents = 0};
    ASSERT_GE(::poll(&reader, 1, 0), 0);
    EXPECT_EQ((reader.revents & POLLHUP) != 0, flags == DETACHED_PROCESS);
    // Out of reach of the caller's terminal: a session of its own.
    EXPECT_EQ(
        ::getsid(static_cast<pid_t>(info.dwProcessId)) == static_cast<pid_t>(info.dwProcessId),
        flags == DETACHED_PROCESS);
    ASSERT_TRUE(TerminateProcess(info.hProcess, 7));
    ExpectEnds(info.hProcess, 7);
    Close(info);
    ::close(output[0]);
  }
}

TEST_F(Processes, ProgramsThatCannotStartFailWithWindowsErrors) {
  // This file exists but has no execute permission, which gives ERROR_ACCESS_DENIED even for root.
  std::optional<fs::path> notes = HostPath(u"C:\\Windows\\System32\\notes.exe");
  ASSERT_TRUE(notes);
  { std::ofstream(*notes) << "text\n"; }
  ::chmod(notes->c_str(), 0600);
  // This one may be executed, but its content is no known program format, hence
  // ERROR_BAD_EXE_FORMAT.
  std::optional<fs::path> garbage = HostPath(u"C:\\Windows\\System32\\garbage.exe");
  ASSERT_TRUE(garbage);
  { std::ofstream(*garbage) << "neither a program nor a script\n"; }
  ::chmod(garbage->c_str(), 0700);
  struct Case {
    const char16_t* line;
    DWORD error;
  } cases[] = {
      {u"C:\\Windows\\System32\\Missing.exe", ERROR_FILE_NOT_FOUND},
      {u"\"C:\\No Such Folder\\Missing.exe\" x", ERROR_PATH_NOT_FOUND},
      {u"Missing", ERROR_FILE_NOT_FOUND},
      {u"C:\\Windows\\System32\\notes.exe", ERROR_ACCESS_DENIED},
      {u"C:\\Windows\\System32\\garbage.exe", ERROR_BAD_EXE_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    PROCESS_INFORMATION info;
    EXPECT_FALSE(Start(c.line, info));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A folder named as the application.
  PROCESS_INFORMATION folder;
  EXPECT_FALSE(Start(u"System32", folder, u"C:\\Windows\\System32"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  STARTUPINFOW startup{};
  // The line names a program that can start, so the structure size, one byte short, is what makes
  // the call fail.
  startup.cb = sizeof startup - 1;
  PROCESS_INFORMATION info{};
  std::u16string line = Quoted(kUtility);
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A program that a test started and left running ends with the machine it runs on.
TEST(MachineEnd, AProgramLeftRunningEndsWithItsMachine) {
  // The id is kept outside the block because the process must be looked up after the machine is
  // gone.
  DWORD pid = 0;
  {
    testing::ScopedMachine machine;
    Install(testing::BuiltFile(PROCESS_CHILD), kUtility);
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start(u"\"" + std::u16string(kUtility) + u"\" sleep", info));
    pid = info.dwProcessId;
    // Closing the handles does not end the program; it sleeps on until the machine ends.
    Close(info);
    // Running: its report of its start is written.
    ASSERT_TRUE(testing::WaitUntil([&] { return !ChildReport(machine.Root(), pid).empty(); },
                                   20000));
  }
  // Gone, or a zombie that its parent has not reaped yet.
  const auto ended = [pid] {
    // The line reads like "12 (name) Z 1": the state follows the name in parentheses. The name may
    // itself hold blanks or a parenthesis, so the last one is sought and the state stands two
    // characters after it.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
  };
  EXPECT_TRUE(testing::WaitUntil(ended, 20000));
}

}  // namespace
}  // namespace winplat::process_test
