// v820: makes a simulated machine, installs the package into it, starts the simulated printer
// and prints, shows or inspects what a user of the package sees.
//   v820 print [OPTIONS] IMAGE.png   one side, the image fitted to a portrait page, or to a
//                                    landscape one when it is wider than tall, over TCP/IP
//   v820 demo [OPTIONS]              the sample card, both sides, over USB
//   v820 logon --root DIR            starts the programs of the machine's Run key
//   v820 utility [--ribbon N] [--out DIR]  the printer utility's dialog per main item as PNG
//   v820 install --root DIR          installs the package and runs its install event
//   v820 sheet [--device] --png DIR [--root DIR] [--address A.B.C.D]
//                                    shows the printer's document (or device) sheet and
//                                    saves each page as a PNG picture
//   v820 status --png DIR [--root DIR]  the status window of a job as the monitor shows a
//                                    ready, a warning and an error report, as PNG
// OPTIONS: --root DIR (the machine, kept; without it a temporary one, removed at the end),
// --out DIR (the card images), --address A.B.C.D (the simulated printer's loopback address,
// 127.0.0.1 unless given)
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "card_print.h"
#include "install_command.h"
#include "logon_command.h"
#include "loopback_address.h"
#include "machine.h"
#include "sample_card.h"
#include "sheet_command.h"
#include "status_command.h"
#include "utility_command.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string command;
  fs::path root;
  fs::path out = "v820-cards";
  fs::path image;
  std::string address = "127.0.0.1";
};

int Usage() {
  std::fprintf(stderr,
               "usage: v820 demo [--root DIR] [--out DIR] [--address 127.X.Y.Z]\n"
               "       v820 print [--root DIR] [--out DIR] [--address 127.X.Y.Z] IMAGE.png\n"
               "       v820 logon --root DIR\n"
               "       v820 utility [--ribbon 0-28] [--out DIR] [--root DIR] [--address 127.X.Y.Z]\n"
               "       v820 install --root DIR\n"
               "       v820 sheet [--device] --png DIR [--root DIR] [--address 127.X.Y.Z]\n"
               "       v820 status --png DIR [--root DIR]\n");
  return 2;
}

bool Parse(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--root" || arg == "--out") && i + 1 < argc)
      (arg == "--root" ? options.root : options.out) = argv[++i];
    else if (arg == "--address" && i + 1 < argc)
      options.address = argv[++i];
    else if (arg.rfind("--", 0) != 0 && options.image.empty())
      options.image = arg;
    else
      return false;
  }
  if (options.command == "print") return !options.image.empty();
  return options.command == "demo" && options.image.empty();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "v820: %s\n", message.c_str());
  return 1;
}

int Report(const v820::CardResult& result) {
  if (!result.ok) return Fail(result.error);
  std::printf("v820: %zu card(s) printed, %zu bytes of print data\n", result.cards, result.bytes);
  for (const v820sim::CardImage& image : result.images)
    std::printf("  card %d %-5s %-8s %-31s %s\n", image.card, image.side.c_str(),
                image.panel.c_str(),
                image.asReceived ? "as received" : "as the finished card shows it",
                fs::absolute(image.file).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "logon") return LogonCommand(argc, argv);
  if (command == "utility") return UtilityCommand(argc, argv);
  if (command == "install") return InstallCommand(argc, argv);
  if (command == "sheet") return SheetCommand(argc, argv);
  if (command == "status") return StatusCommand(argc, argv);
  Options options;
  if (!Parse(argc, argv, options)) return Usage();
  if (!v820::ServedAddress(options.address)) return 2;

  // The image is read before anything is made for it.
  std::optional<printer_core::Document> document;
  if (options.command == "demo") {
    document = SampleCard();
  } else {
    std::string error;
    auto image = printer_core::ReadPng(options.image, &error);
    if (!image) return Fail(error);
    document = ImageCard(std::move(*image), options.image.filename().u16string());
  }

  v820::CommandMachine machine;
  std::string error;
  if (!machine.Make(options.root, v820::Named::Any, error)) return Fail(error);
  const v820::CardResult result =
      v820::PrintCard({.root = machine.Root(),
                       .out = options.out,
                       .address = options.address,
                       .link = options.command == "demo" ? v820::Link::Usb : v820::Link::TcpIp,
                       .settings = nullptr},
                      *document);
  const int exitCode = Report(result);
  machine.Remove();
  return exitCode;
}
