#include "command_line.h"

#include <vector>

namespace cli {
namespace {

// The subcommand the parse reached: the last one chosen below the app.
const CLI::App& Reached(const CLI::App& app) {
  const CLI::App* at = &app;
  for (std::vector<CLI::App*> chosen = at->get_subcommands(); !chosen.empty();
       chosen = at->get_subcommands())
    at = chosen.front();
  return *at;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string What(const CLI::App& at, const CLI::Error& error) {
  const std::string what = error.what();
  // A missing argument is checked before the ones nobody took: `--bogus` alone is named as
  // unknown, not as the argument it left missing.
  const std::vector<std::string> extras = at.remaining();
  if (!extras.empty() && (dynamic_cast<const CLI::ExtrasError*>(&error) ||
                          dynamic_cast<const CLI::RequiredError*>(&error))) {
    const std::string& extra = extras.front();
    if (extra.starts_with("-")) return "unknown option " + Quoted(extra);
    if (at.get_parent() == nullptr && !at.get_subcommands({}).empty())
      return "unknown command " + Quoted(extra);
    return "unexpected argument " + Quoted(extra);
  }
  // "--root: 1 required TEXT missing"
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) &&
      what.find("missing") != std::string::npos)
    return Quoted(what.substr(0, what.find(':'))) + " needs a value";
  return what;
}

// "v820 print" for the subcommand print of the program v820.
std::string CommandPath(const CLI::App& app) {
  std::string path = app.get_name();
  for (const CLI::App* parent = app.get_parent(); parent != nullptr; parent = parent->get_parent())
    path = parent->get_name() + " " + path;
  return path;
}

// The one line a slip gives: where, what was wrong, and where the help is (e.g.
// `v820 print: unknown option "--bogus"; see v820 print --help`).
std::string SlipLine(const CLI::App& app, const CLI::Error& error) {
  const CLI::App& at = Reached(app);
  const std::string path = CommandPath(at);
  return path + ": " + What(at, error) + "; see " + path + " --help\n";
}

}  // namespace

CLI::Validator NamesAFolder() {
  return CLI::Validator(
      [](const std::string& text) {
        return text.empty() ? std::string("an empty name is no folder") : std::string();
      },
      "");
}

std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
  app.failure_message(
      [](const CLI::App* failed, const CLI::Error& error) { return SlipLine(*failed, error); });
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    // Help and the version exit 0 with CLI11's text; every slip is a usage error.
    return app.exit(error) == 0 ? kDone : kUsage;
  }
}

}  // namespace cli
