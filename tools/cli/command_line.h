// The command lines of the package's programs, parsed with CLI11: help and the version go to
// the standard output, a slip is one line on the standard error that names it and points to
// the help.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace cli {

// The exit codes of every command.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// The check of a folder option: "" is a slip that names the option, not the option left out.
CLI::Validator NamesAFolder();

// Parses the command line into the app's options. Empty when the program goes on; otherwise
// the code to exit with: kDone after the help or the version, kUsage after a slip.
std::optional<int> Parse(CLI::App& app, int argc, char** argv);

}  // namespace cli
