// v820: makes a simulated machine, installs the package into it, starts the simulated printer
// and prints, shows or inspects what a user of the package sees. Every command and option is
// declared here, once, with its help; `v820 --help` lists the commands.
#include <cstdio>
#include <filesystem>
#include <string>

#include "command_line.h"
#include "command_watch.h"
#include "commands.h"
#include "ribbon_names.h"

namespace {

using v820::CardOptions;

constexpr char kTemporaryRoot[] = "The machine's folder, kept; without it a temporary one";
constexpr char kFreshRoot[] = "A new or empty folder for the machine, kept; else a temporary one";
constexpr char kInstalledRoot[] = "An installed machine's folder; without it V820_ROOT";

// The option keeps a reference to `folder` and parsing writes through it, so the variable must
// outlive the parse. The option is returned so that a caller can add required() or show the
// default.
CLI::Option* AddFolder(CLI::App& command, const std::string& name, std::filesystem::path& folder,
                       const std::string& help) {
  return command.add_option(name, folder, help)->type_name("DIR")->check(cli::NamesAFolder());
}

// The default shown in the help is read from `address` at this call, so it must hold its default
// by then. The text is not checked here for being a loopback address.
void AddAddress(CLI::App& command, std::string& address) {
  command
      .add_option("--address", address,
                  "The simulated printer's address, when another program holds the default")
      ->type_name("127.X.Y.Z")
      ->capture_default_str();
}

// A validator accepts with an empty string and refuses with the text of the message.
CLI::Validator RibbonCheck() {
  return CLI::Validator(
      [](const std::string& text) {
        if (v820::RibbonCodeOf(text)) return std::string();
        return "\"" + text + "\" is no ribbon: give its number 0-28 or its name";
      },
      "");
}

// --ribbon of demo, print and utility: the ribbon the simulated printer holds.
template <class Code>
void AddRibbon(CLI::App& command, Code& ribbon, const std::string& unless) {
  // The check runs before the callback, so RibbonCodeOf has a value when it is dereferenced.
  // `Code` is an int for utility and an optional for the card commands; without --ribbon the
  // callback does not run, and the optional stays empty to say that no ribbon was named.
  command
      .add_option_function<std::string>(
          "--ribbon", [&ribbon](const std::string& text) { ribbon = *v820::RibbonCodeOf(text); },
          "The ribbon in the simulated printer (below); without it " + unless)
      ->check(RibbonCheck())
      ->type_name("N|NAME");
  // The table goes in front of the footer the command already has, which is read before the new
  // one replaces it.
  command.footer("Ribbons (* the driver prints with it):\n" + v820::RibbonTable() + "\n" +
                 command.get_footer());
}

// Declares what demo and print share, so an option added here appears in both; --fit and the image
// are added for print alone.
void AddCardOptions(CLI::App& command, CardOptions& options) {
  AddFolder(command, "--root", options.root, kTemporaryRoot);
  AddFolder(command, "--out", options.out,
            "The pictures' folder: panels as received, sides as the card shows them")
      ->capture_default_str();
  AddAddress(command, options.address);
  AddRibbon(command, options.ribbon, "YMCKK (1)");
  command.add_flag("--ask-ribbon", options.askRibbon,
                   "No ribbon detection: the job keeps YMCK, another ribbon is asked about");
}

int UnknownTopic(const std::string& topic) {
  std::fprintf(stderr, "v820 help: unknown command \"%s\"; see v820 --help\n", topic.c_str());
  return cli::kUsage;
}

// `v820 help [COMMAND]`: the help of the program or of one command, on the standard output.
int Help(const CLI::App& app, const std::string& topic) {
  // Without a topic the help is that of the whole program. With "print", `about` becomes that
  // subcommand and the usage line names "v820 print". A name that is no command makes
  // get_subcommand throw, which becomes a message and the usage code.
  const CLI::App* about = &app;
  std::string path = "v820";
  if (!topic.empty()) {
    try {
      about = app.get_subcommand(topic);
    } catch (const CLI::OptionNotFound&) {
      return UnknownTopic(topic);
    }
    path += " " + topic;
  }
  std::fputs(about->get_formatter()->make_help(about, path, CLI::AppFormatMode::Normal).c_str(),
             stdout);
  return cli::kDone;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the first output. Into a pipe or a file, stdout would otherwise be fully
  // buffered, and its lines would appear late and out of step with stderr.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  CLI::App app{
      "Prints cards to a simulated V820 card printer and shows the package's dialogs and\n"
      "windows, each command on a simulated machine of its own.",
      "v820"};
  // The version joins the text as a neighbouring string literal, so V820_VERSION has to be defined
  // as a quoted string.
  app.set_version_flag("--version", "v820 " V820_VERSION, "Print the package's version and exit");
  // At most one command is taken. None is allowed here because that case gets its own answer after
  // the parse.
  app.require_subcommand(0, 1);
  // An option given twice takes its last value, as a later option overrides an earlier one.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.footer(
      "\"v820 help COMMAND\" or \"v820 COMMAND --help\" lists a command's options.\n"
      "Exit codes: 0 done, 1 failed, 2 a slip of the command line.");

  // A subcommand copies the option defaults of its parent when it is added, so the rule that the
  // last value wins has to be set before this point. The option structs are locals of main, so
  // they outlive both the parse that fills them and the command that reads them.
  CardOptions demo;
  CLI::App& demoCommand =
      *app.add_subcommand("demo", "Print the sample card, both sides, over USB");
  AddCardOptions(demoCommand, demo);

  CardOptions print;
  CLI::App& printCommand =
      *app.add_subcommand("print", "Print a PNG image on one side of a card over TCP/IP");
  // A name without dashes declares a positional argument, so the image is given without an option
  // name.
  printCommand
      .add_option("IMAGE.png", print.image,
                  "The image; a landscape card when it is wider than tall")
      ->type_name("")
      ->required();
  AddCardOptions(printCommand, print);
  printCommand.add_flag("--fit", print.fit,
                        "The whole image, white around it; else it covers the card, cut equally");

  v820::SheetOptions sheet;
  CLI::App& sheetCommand =
      *app.add_subcommand("sheet", "Save each page of the printer's document sheet as a picture");
  sheetCommand.add_flag("--device", sheet.device, "The device sheet instead");
  AddFolder(sheetCommand, "--png", sheet.png, "The folder of the pictures, <n>-<page>.png")
      ->required();
  AddFolder(sheetCommand, "--root", sheet.root,
            "The machine's folder, kept; without it V820_ROOT, else a temporary one");
  AddAddress(sheetCommand, sheet.address);

  v820::UtilityOptions utility;
  CLI::App& utilityCommand = *app.add_subcommand(
      "utility", "Run the printer utility and save its dialog for each main item");
  AddFolder(utilityCommand, "--root", utility.root, kFreshRoot);
  AddFolder(utilityCommand, "--out", utility.out, "The folder of the pictures")
      ->capture_default_str();
  AddAddress(utilityCommand, utility.address);
  AddRibbon(utilityCommand, utility.ribbon, "YMCK (0)");

  v820::InstallOptions install;
  CLI::App& installCommand = *app.add_subcommand(
      "install", "Install the package on a kept machine, with its install event");
  // Not marked as required, because V820_ROOT can stand in for it; InstallCommand returns 2 when
  // both are missing.
  AddFolder(installCommand, "--root", install.root,
            "The machine's folder, made when missing; else V820_ROOT");

  v820::LogonOptions logon;
  CLI::App& logonCommand = *app.add_subcommand(
      "logon", "Start the programs of the machine's Run key (the status monitor)");
  AddFolder(logonCommand, "--root", logon.root, kInstalledRoot);

  v820::StatusOptions status;
  CLI::App& statusCommand = *app.add_subcommand(
      "status", "Save a job's status window after a ready, a warning and an error report");
  AddFolder(statusCommand, "--png", status.png,
            "The folder of the pictures, status-<n>-<report>.png")
      ->required();
  AddFolder(statusCommand, "--root", status.root, kFreshRoot);

  std::string topic;
  CLI::App& helpCommand = *app.add_subcommand("help", "List the commands, or the options of one");
  // The topic is optional: a plain "v820 help" leaves it empty, and Help then shows the program's
  // own help.
  helpCommand.add_option("COMMAND", topic, "The command to list the options of");

  // Without arguments the help goes to stderr with the usage code, while "v820 help" prints it to
  // stdout and returns kDone.
  if (argc < 2) {
    std::fputs(app.help().c_str(), stderr);
    return cli::kUsage;
  }
  // A value from Parse is the exit code and ends the program here; without one the filled structs
  // are ready for use.
  if (const std::optional<int> code = cli::Parse(app, argc, argv)) return *code;
  // A CLI::App converts to true when it was named on the command line; the choice of command below
  // rests on the same test. Help is answered before WatchCommand, so it needs no machine.
  if (helpCommand) return Help(app, topic);
  if (app.get_subcommands().empty()) {
    std::fputs(app.help().c_str(), stderr);
    return cli::kUsage;
  }
  // Comes after the parse, so a slip of the command line ends before it, and ahead of the
  // commands, since CommandMachine::Make asks WatchedTemporaryFolder for a folder. A value
  // returned here is the exit code, and no command runs in this process.
  if (const std::optional<int> code = v820::WatchCommand()) return *code;
  if (demoCommand) return v820::DemoCommand(demo);
  if (printCommand) return v820::PrintCommand(print);
  if (sheetCommand) return v820::SheetCommand(sheet);
  if (utilityCommand) return v820::UtilityCommand(utility);
  if (installCommand) return v820::InstallCommand(install);
  if (logonCommand) return v820::LogonCommand(logon);
  if (statusCommand) return v820::StatusCommand(status);
  // Reached when a subcommand was parsed that has no line above, so a new command needs both its
  // declaration and its line here.
  return cli::kFailed;
}
