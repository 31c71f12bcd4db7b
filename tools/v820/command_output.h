// What the commands of `v820` say: progress on the standard output, failures on the
// standard error, both as "v820: ..." lines.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace v820 {

std::string Utf8(std::u16string_view text);

// "v820: <message>" on the standard error; returns the exit code of a failed command (1).
int Fail(const std::string& message);

// The first line of a command that makes a machine:
// `v820: machine <root>, printer "V820" on <port>`, or without a printer `v820: machine <root>`.
void SayMachine(const std::filesystem::path& root, const std::string& port = {});

}  // namespace v820
