// v820: makes a simulated machine, installs the package into its driver folder, starts the
// simulated printer and prints a card through the rendering plug-in.
//   v820 print [OPTIONS] IMAGE.png   one side, the image fitted to a portrait page, or to a
//                                    landscape one when it is wider than tall, over TCP/IP
//   v820 demo [OPTIONS]              the sample card, both sides, over USB
//   v820 logon [--root DIR]          starts the programs of the machine's Run key
//   v820 utility [--ribbon N] [--out DIR]  the printer utility's dialog per main item as PNG
//   v820 install [--root DIR]        installs the package and runs its install event
//   v820 sheet [--device] --png DIR [--root DIR] [--address A.B.C.D]
//                                    shows the printer's document (or device) sheet and
//                                    saves each page as a PNG picture
// OPTIONS: --root DIR (the machine), --out DIR (the card images), --address A.B.C.D (the
// simulated printer's loopback address, 127.0.0.1 unless given)
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "card_print.h"
#include "install_command.h"
#include "loopback_address.h"
#include "logon_command.h"
#include "sample_card.h"
#include "sheet_command.h"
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
               "       v820 logon [--root DIR]\n"
               "       v820 utility [--ribbon 0-28] [--out DIR] [--root DIR] [--address 127.X.Y.Z]\n"
               "       v820 install [--root DIR]\n"
               "       v820 sheet [--device] --png DIR [--root DIR] [--address 127.X.Y.Z]\n");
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
  if (!v820::IsLoopback(options.address)) return false;
  if (options.command == "print") return !options.image.empty();
  return options.command == "demo" && options.image.empty();
}

// The machine root: the one named, else a new one in the temp folder, which is the tool's own
// (`made`). The stand-in finds it through V820_ROOT.
bool MakeMachine(Options& options, bool& made) {
  made = false;
  if (options.root.empty()) {
    std::string pattern = (fs::temp_directory_path() / "v820-machine-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    options.root = pattern;
    made = true;
  }
  std::error_code ec;
  fs::create_directories(options.root, ec);
  options.root = fs::absolute(options.root);
  return !ec && ::setenv("V820_ROOT", options.root.c_str(), 1) == 0;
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
  if (argc >= 2 && std::string(argv[1]) == "logon") return LogonCommand(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "utility") return UtilityCommand(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "install") return InstallCommand(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "sheet") return SheetCommand(argc, argv);
  Options options;
  if (!Parse(argc, argv, options)) return Usage();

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

  bool made = false;
  if (!MakeMachine(options, made)) {
    std::error_code ec;
    if (made) fs::remove_all(options.root, ec);
    return Fail("cannot make the machine folder");
  }
  const v820::CardResult result =
      v820::PrintCard({.root = options.root,
                       .out = options.out,
                       .address = options.address,
                       .link = options.command == "demo" ? v820::Link::Usb : v820::Link::TcpIp,
                       .settings = nullptr},
                      *document);
  if (result.ok) return Report(result);

  Report(result);
  std::error_code ec;
  if (made && fs::remove_all(options.root, ec) != static_cast<std::uintmax_t>(-1) && !ec)
    std::fprintf(stderr, "v820: the machine %s is removed\n", options.root.c_str());
  else
    std::fprintf(stderr, "v820: the machine is left at %s\n", options.root.c_str());
  return 1;
}
