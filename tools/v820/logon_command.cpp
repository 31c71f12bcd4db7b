// v820 logon: starts each program named under HKLM\...\CurrentVersion\Run, without arguments,
// on the machine given by --root (else $V820_ROOT), and prints what it started. The programs
// go on running after the command ends, as after a sign-in.
#include "logon_command.h"

#include <windows.h>

#include <winplat_testing/logon.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string Utf8(const std::u16string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(),
                              static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "the program is not on the machine";
    case ERROR_PATH_NOT_FOUND:
      return "its folder is not on the machine";
    case ERROR_ACCESS_DENIED:
      return "the program may not be run";
    case ERROR_BAD_EXE_FORMAT:
      return "the file is no program";
    default:
      return "error " + std::to_string(error);
  }
}

}  // namespace

int LogonCommand(int argc, char** argv) {
  std::filesystem::path root;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: v820 logon [--root DIR]\n");
      return 2;
    }
  }
  if (root.empty()) {
    const char* env = std::getenv("V820_ROOT");
    if (!env || !*env) {
      std::fprintf(stderr, "v820: logon needs a machine: --root DIR or V820_ROOT\n");
      return 2;
    }
    root = env;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::fprintf(stderr, "v820: no machine at %s\n", root.c_str());
    return 1;
  }
  root = std::filesystem::absolute(root);
  ::setenv("V820_ROOT", root.c_str(), 1);

  int failed = 0;
  const auto started = winplat::testing::LogOn();
  if (started.empty()) std::printf("v820: the Run key names no program\n");
  for (const winplat::testing::LoggedOnProgram& program : started) {
    if (program.process) {
      std::printf("v820: started %s: %s (process %lu)\n", Utf8(program.valueName).c_str(),
                  Utf8(program.program).c_str(), static_cast<unsigned long>(program.processId));
      CloseHandle(program.process);
    } else {
      ++failed;
      std::printf("v820: not started %s: %s (%s)\n", Utf8(program.valueName).c_str(),
                  Utf8(program.program).c_str(), ErrorText(program.error).c_str());
    }
  }
  return failed ? 1 : 0;
}
