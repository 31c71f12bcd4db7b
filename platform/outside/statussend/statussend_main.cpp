// statussend [--root DIR] [--reply] MESSAGE: sends one status report to the status monitor of
// a machine (--root, else $V820_ROOT), e.g. "ShowStatus/V820/7/SN123/0x10/", waits until the
// monitor has dealt with it and says what it answered (with --reply the answer alone). The
// folder must hold a machine that v820 made: a mistyped one is refused, not made. A message
// the monitor drops, or takes only in part, is sent all the same (a sender outside the
// package may send it) and exits 1, saying why.
#include "status_message.h"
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

// Why the monitor drops the message or takes only part of it, as its server reads messages;
// empty when it takes it whole.
std::string Dropped(const std::u16string& text) {
  constexpr char kForm[] =
      ": a message is a word and its fields, each ended by '/', e.g. "
      "\"ShowStatus/V820/7/SN123/0x10/\" (statussend --help)";
  const std::string shown = "\"" + Narrow(text) + "\"";
  if ((text.size() + 1) * sizeof(char16_t) > kStatusMessageBytes)
    return "the status monitor dropped the message: it reads at most " +
           std::to_string(kStatusMessageBytes / sizeof(char16_t) - 1) + " characters";
  const std::optional<StatusMessage> parsed = ParseStatusMessage(text);
  if (!parsed) return "the status monitor dropped " + shown + ", no message it takes" + kForm;
  if (!parsed->complete)
    return "the status monitor took only part of " + shown + ": its word takes " +
           std::to_string(StatusWordFieldCount(parsed->word)) + " fields, each ended by '/', " +
           "and it has " + std::to_string(parsed->fields.size());
  return {};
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
      ->type_name("DIR")
      ->check(cli::NamesAFolder());
  app.add_flag("--reply", reply, "Print the monitor's answer alone (IDOK, FAIL or \"(no reply)\")");
  app.footer(
      "Waits until the monitor has dealt with the message (a box it shows, answered) and says\n"
      "what it answered.\n"
      "Exit codes: 0 taken, 1 not sent or not a message the monitor takes, 2 a slip of the\n"
      "command line.");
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
  const std::u16string text = Wide(message);
  const statussend::SendResult result =
      statussend::SendStatusReport(text, statussend::ReadReply::Yes);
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
  if (const std::string dropped = Dropped(text); !dropped.empty()) {
    std::fprintf(stderr, "statussend: %s\n", dropped.c_str());
    return cli::kFailed;
  }
  const std::string answer = result.replied ? Narrow(result.reply) : std::string();
  if (reply)
    std::printf("%s\n", result.replied ? answer.c_str() : "(no reply)");
  else if (result.replied)
    std::printf("statussend: the status monitor answered %s\n", answer.c_str());
  else if (text == kExitStatusMessage)
    std::printf("statussend: the status monitor took ExitStatus and ends\n");
  else
    std::printf("statussend: the status monitor took the message; it gives no answer to it\n");
  return cli::kDone;
}
