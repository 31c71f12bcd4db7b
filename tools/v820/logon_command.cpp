// v820 logon: starts each program named under HKLM\...\CurrentVersion\Run, without arguments,
// on the machine given by --root (else the V820_ROOT the program was started with), and
// prints what it started. The programs go on running after the command ends, as after a
// sign-in.
#include "logon_command.h"

#include <windows.h>

#include <winplat_testing/logon.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "logon_session.h"
#include "machine.h"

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
      std::fprintf(stderr, "usage: v820 logon --root DIR\n");
      return 2;
    }
  }
  if (root.empty()) root = v820::StartedWithMachine();
  if (root.empty()) {
    std::fprintf(stderr,
                 "v820: logon needs the machine to log on to: v820 logon --root DIR, with the "
                 "folder given to v820 install --root DIR\n");
    return 2;
  }
  if (!v820::IsMachine(root)) {
    std::fprintf(stderr, "v820: no machine at %s: v820 install --root %s makes one\n",
                 root.c_str(), root.c_str());
    return 1;
  }
  std::error_code ec;
  root = std::filesystem::absolute(root, ec);
  ::setenv("V820_ROOT", root.c_str(), 1);

  int failed = 0;
  bool monitor = false;
  const auto started = winplat::testing::LogOn();
  if (started.empty())
    std::printf("v820: the Run key names no program (v820 install --root %s registers the "
                "status monitor)\n",
                root.c_str());
  for (const winplat::testing::LoggedOnProgram& program : started) {
    if (program.process) {
      std::printf("v820: started %s: %s (process %lu)\n", Utf8(program.valueName).c_str(),
                  Utf8(program.program).c_str(), static_cast<unsigned long>(program.processId));
      // The monitor serves its pipe before the command ends, so that a sender can reach it.
      if (program.valueName == u"TLV820") {
        monitor = v820::WaitForStatusMonitor(program.process);
        if (!monitor) {
          ++failed;
          std::printf("v820: the status monitor does not serve its pipe\n");
        }
      }
      CloseHandle(program.process);
    } else {
      ++failed;
      std::printf("v820: not started %s: %s (%s)\n", Utf8(program.valueName).c_str(),
                  Utf8(program.program).c_str(), ErrorText(program.error).c_str());
    }
  }
  if (monitor)
    std::printf("v820: the status monitor runs until statussend --root %s ExitStatus\n",
                root.c_str());
  return failed ? 1 : 0;
}
