// statussend [--root DIR] [--reply] MESSAGE: sends one status report to the status monitor of
// a machine (--root, else $V820_ROOT), e.g. "ShowStatus/V820/7/SN123/0x10/", and with --reply
// prints the monitor's answer. The folder must hold a machine that v820 made: a mistyped one
// is refused, not made.
#include "status_sender.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command_line.h"

namespace {

std::u16string Wide(const std::string& text) {
  std::u16string wide(text.size() + 1, u'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return wide;
}

std::string Narrow(const std::u16string& text) {
  std::string narrow(text.size() * 3 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    narrow.data(), static_cast<int>(narrow.size()), nullptr,
                                    nullptr);
  narrow.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return narrow;
}

// A machine that v820 made: its drive C: has the system directory.
bool IsMachine(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder / "c/Windows/System32", ec);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string root;
  std::string message;
  bool reply = false;
  CLI::App app{"Sends one status report to the status monitor of a machine.", "statussend"};
  app.add_option("MESSAGE", message,
                 "The report, fields ended by '/': a command, the printer's name, then its\n"
                 "fields, e.g. \"ShowStatus/V820/7/SN123/0x10/\" opens the status window of\n"
                 "job 7 of printer V820; \"ExitStatus\" ends the monitor")
      ->type_name("")
      ->required();
  app.add_option("--root", root, "The folder of a machine that v820 installed; else V820_ROOT")
      ->type_name("DIR");
  app.add_flag("--reply", reply, "Wait for the monitor's answer and print it");
  app.footer("Exit codes: 0 sent, 1 not sent, 2 a slip of the command line.");
  if (const std::optional<int> code = cli::Parse(app, argc, argv)) return *code;
  if (root.empty()) {
    const char* env = std::getenv("V820_ROOT");
    if (env == nullptr || *env == '\0') {
      std::fprintf(stderr, "statussend: name the machine: statussend --root DIR MESSAGE\n");
      return cli::kUsage;
    }
    root = env;
  }
  if (!IsMachine(root)) {
    std::fprintf(stderr, "statussend: no machine at %s: v820 install --root %s makes one\n",
                 root.c_str(), root.c_str());
    return cli::kFailed;
  }
  std::error_code ec;
  ::setenv("V820_ROOT", std::filesystem::absolute(root, ec).c_str(), 1);
  const statussend::SendResult result = statussend::SendStatusReport(
      Wide(message), reply ? statussend::ReadReply::Yes : statussend::ReadReply::No);
  if (!result.sent && result.error == ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr,
                 "statussend: no status monitor runs on the machine %s: v820 logon --root %s "
                 "starts the one v820 install registered\n",
                 root.c_str(), root.c_str());
    return cli::kFailed;
  }
  if (!result.sent) {
    std::fprintf(stderr, "statussend: the status monitor did not take the message (error %lu)\n",
                 static_cast<unsigned long>(result.error));
    return cli::kFailed;
  }
  if (reply) {
    if (result.replied)
      std::printf("%s\n", Narrow(result.reply).c_str());
    else
      std::printf("(no reply)\n");
  }
  return cli::kDone;
}
