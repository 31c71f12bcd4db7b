// v820-printer run as the program it is: its settings from the command line, its memory in
// the state file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tcp_exchange.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Program {
  pid_t pid = -1;
  std::string output;  // what it wrote before it began serving, or why it ended
};

// Starts the program and waits for its line that it serves; the pid is -1 when it ended.
Program Launch(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) return {};
  Program program;
  program.pid = ::fork();
  if (program.pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    std::vector<char*> argv = {const_cast<char*>(V820_PRINTER_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') program.output += c;
  ::close(out[0]);
  if (program.output.rfind("v820-printer serving", 0) != 0) {
    int status = 0;
    ::waitpid(program.pid, &status, 0);
    program.pid = -1;
  }
  return program;
}

int Stop(Program& program) {
  ::kill(program.pid, SIGTERM);
  int status = 0;
  ::waitpid(program.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using v820sim::testing::ExchangeTcp;

TEST(SimProgram, TakesItsSettingsFromTheCommandLineAndKeepsItsState) {
  const fs::path dir =
      fs::temp_directory_path() / ("v820sim-program-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string address = "127.82.4.1", state = (dir / "printer.state").string();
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
  fs::remove_all(dir);
}

}  // namespace
