// v820-printer run as the program it is: its settings from the command line, its memory in
// the state file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tcp_exchange.h"
#include "temp_folder.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/waits.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The test API's wait in real milliseconds, for poll().
int WaitMs() {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          winplat::testing::RealDuration(std::chrono::milliseconds(winplat::testing::kTestWaitMs)))
          .count());
}

// The program run by a test; a program still running when the object goes is killed.
struct Program {
  pid_t pid = -1;
  std::string output;  // what it wrote before it began serving, or why it ended
  int log = -1;        // the rest of its standard output and error

  Program() = default;
  Program(Program&& other) noexcept
      : pid(other.pid), output(std::move(other.output)), log(other.log) {
    other.pid = -1;
    other.log = -1;
  }
  Program& operator=(Program&& other) noexcept {
    std::swap(pid, other.pid);
    std::swap(output, other.output);
    std::swap(log, other.log);
    return *this;
  }
  ~Program() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (log >= 0) ::close(log);
  }
};

// Starts the program and waits (bounded) for its line that it serves; the pid is -1 when it
// ended or did not say so in time.
Program Launch(const std::vector<std::string>& args) {
  Program program;
  std::string path = winplat::testing::BuiltFile(V820_PRINTER_PROGRAM);
  std::vector<char*> argv = {path.data()};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return program;
  program.pid = ::fork();
  if (program.pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs());
  pollfd readable{out[0], POLLIN, 0};
  char c = 0;
  while (c != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0 ||
        ::read(out[0], &c, 1) != 1)
      break;
    if (c != '\n') program.output += c;
  }
  program.log = out[0];
  if (program.output.rfind("v820-printer serving", 0) != 0) {
    if (program.pid > 0) {
      ::kill(program.pid, SIGKILL);
      ::waitpid(program.pid, nullptr, 0);
    }
    program.pid = -1;
  }
  return program;
}

// Reads the program's log until a line holds `part` (true) or it ends or the test API's wait
// passes (false).
bool AwaitLogLine(const Program& program, const std::string& part) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs());
  pollfd readable{program.log, POLLIN, 0};
  std::string line;
  for (char c = 0;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0 ||
        ::read(program.log, &c, 1) != 1)
      return false;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.find(part) != std::string::npos) return true;
    line.clear();
  }
}

// Asks the program to end; its exit code, -1 when it did not end by itself in time.
int Stop(Program& program) {
  if (program.pid <= 0) return -1;
  ::kill(program.pid, SIGTERM);
  int status = 0;
  const bool ended = winplat::testing::WaitUntil(
      [&] { return ::waitpid(program.pid, &status, WNOHANG) == program.pid; });
  if (!ended) return -1;
  program.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using v820sim::testing::ExchangeTcp;

TEST(SimProgram, TakesItsSettingsFromTheCommandLineAndKeepsItsState) {
  const v820sim::testing::TempFolder dir("v820sim-program");
  const std::string address = winplat::testing::FreeLoopbackAddress();
  const std::string state = (dir.path() / "printer.state").string();
  const Bytes status = {0x1C, 0x41, 0x50, 0x00, 0, 0, 0, 0};
  const Bytes password = {0x1D, 0x52, 0x82};
  const Bytes group = {0x1C, 0x72, 0x43, 0x00, 0, 0, 0, 0};
  Program printer = Launch({"--address", address, "--state", state, "--password", "314159",
                            "--status", "4D000001,45000102,57000000,-1234,17000", "--override",
                            "1c724300=silent", "--restart-ms", "never"});
  ASSERT_NE(printer.pid, -1) << printer.output;
  Bytes reply = ExchangeTcp(address, status);
  ASSERT_EQ(reply.size(), 40u);
  EXPECT_EQ(Bytes(reply.begin() + 8 + 6, reply.begin() + 8 + 8), (Bytes{0x2E, 0xFB}));
  EXPECT_EQ(Bytes(reply.begin() + 8 + 20, reply.begin() + 8 + 24), (Bytes{'E', 0, 1, 2}));
  EXPECT_EQ(ExchangeTcp(address, password),
            (Bytes{0x1D, 0x52, 0x82, 6, 0, '3', '1', '4', '1', '5', '9'}));
  EXPECT_EQ(Stop(printer), 0);

  // The state file holds the password now; the override is gone with the program.
  printer = Launch({"--address", address, "--state", state});
  ASSERT_NE(printer.pid, -1) << printer.output;
  EXPECT_EQ(ExchangeTcp(address, password),
            (Bytes{0x1D, 0x52, 0x82, 6, 0, '3', '1', '4', '1', '5', '9'}));
  EXPECT_EQ(ExchangeTcp(address, group).size(), 40u);
  EXPECT_EQ(Stop(printer), 0);

  {
    std::ofstream out(state, std::ios::app);
    out << "password 31\n";
  }
  printer = Launch({"--address", address, "--state", state});
  EXPECT_EQ(printer.pid, -1);
  EXPECT_NE(printer.output.find("(password): not the record's size"), std::string::npos)
      << printer.output;
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--address", address, "--password", "12345"},
        {"--address", address, "--restart-ms", "soon"},
        {"--address", address, "--override", "1c72"},
        {"--address", address, "--status", "4D000000"}})
    EXPECT_EQ(Launch(bad).pid, -1) << bad[2] << ' ' << bad[3];
}

// A wait whose poll fails other than by a signal ends, said on the log, where it polled again
// at once for ever: with the program's descriptor limit lowered below the three that a
// server's wait polls, the TCP server takes no link (no descriptor left) and its next wait
// fails.
TEST(SimProgram, AServerWhoseWaitFailsStopsAndSaysSo) {
  const std::string address = winplat::testing::FreeLoopbackAddress();
  Program printer = Launch({"--address", address, "--restart-ms", "never"});
  ASSERT_NE(printer.pid, -1) << printer.output;
  rlimit limit{};
  ASSERT_EQ(::prlimit(printer.pid, RLIMIT_NOFILE, nullptr, &limit), 0);
  limit.rlim_cur = 1;
  ASSERT_EQ(::prlimit(printer.pid, RLIMIT_NOFILE, &limit, nullptr), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9100);
  ASSERT_EQ(::inet_pton(AF_INET, address.c_str(), &to.sin_addr), 1);
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  EXPECT_TRUE(AwaitLogLine(printer, "v820-printer: a server stops, its wait failed: "));
  ::close(client);
}

}  // namespace
