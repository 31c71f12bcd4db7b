// The Windows command line: how Windows reads a program name and arguments out of it, and how
// a program's arguments are quoted into one. Internal to winplat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace winplat::process {

// The program name at the start of a command line, as CreateProcessW and the startup code
// read it: the text between the first pair of quotes when it starts with one, else up to the
// first blank or tab.
std::u16string_view ProgramToken(std::u16string_view commandLine);

// What the startup code hands WinMain: the text after the program name (quoted or not) with
// the blanks and tabs after it skipped, the rest unchanged.
std::u16string_view ArgumentsAfterProgram(std::u16string_view commandLine);

// The arguments as a C program on Windows receives them (argv[0] the program token; quotes
// group, backslashes escape only before a quote, "" inside quotes is one quote).
std::vector<std::u16string> SplitArguments(std::u16string_view commandLine);

// One command line from arguments, each quoted so that SplitArguments gives it back.
std::u16string JoinArguments(const std::vector<std::u16string>& arguments);

// The name of the variable that carries a command line to a child, and of the one that names
// the descriptor on which the child reports its exit code and its parent ("<fd>:<pid>").
inline constexpr const char* kCommandLineVariable = "V820_COMMAND_LINE";
inline constexpr const char* kExitReportVariable = "V820_EXIT_REPORT_FD";

// The process's own exit report descriptor (-1 without one); taken from the environment at
// start.
int ExitReportFd();

}  // namespace winplat::process
