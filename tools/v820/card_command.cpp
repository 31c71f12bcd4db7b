// v820 demo and v820 print: the checks of the command line first (the pictures' folder, the
// machine's folder, the address, the image), then a machine, the card printed on it and the
// pictures of this run listed (those of an earlier run are cleared once the printer took the
// job).
#include <cstdio>
#include <optional>

#include "card_print.h"
#include "command_output.h"
#include "commands.h"
#include "loopback_address.h"
#include "machine.h"
#include "picture_folder.h"
#include "sample_card.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

int Report(const CardResult& result) {
  if (!result.ok) return Fail(result.error);
  std::printf("v820: %zu card(s) printed, %zu bytes of print data\n", result.cards, result.bytes);
  for (const v820sim::CardImage& image : result.images)
    std::printf("  card %d %-5s %-8s %-31s %s\n", image.card, image.side.c_str(),
                image.panel.c_str(),
                image.asReceived ? "as received" : "as the finished card shows it",
                fs::absolute(image.file).c_str());
  return 0;
}

// `document` is made once the options passed their checks: a print's image is read then.
template <class MakeDocument>
int PrintOn(const CardOptions& options, Link link, MakeDocument makeDocument) {
  std::string error;
  if (!MakePictureFolder(options.out, error) || !CheckRoot(options.root, Named::Any, error))
    return Fail(error);
  if (!ServedAddress(options.address)) return 2;
  if (!options.image.empty() &&
      !CheckImageIsNoPicture(options.image, options.out, IsCardPicture, error))
    return Fail(error);
  std::optional<printer_core::Document> document = makeDocument(error);
  if (!document) return Fail(error);

  CommandMachine machine;
  if (!machine.Make(options.root, Named::Any, error)) return Fail(error);
  SayMachine(machine.Root(), PortOf(link, options.address));
  const CardResult result =
      PrintCard({.root = machine.Root(),
                 .out = options.out,
                 .address = options.address,
                 .link = link,
                 .printerRibbon = options.ribbon,
                 .settings = options.askRibbon ? [](PrivateDevmode& dm) { dm.AutoRbCheck = 0; }
                                               : std::function<void(PrivateDevmode&)>()},
                *document);
  const int exitCode = Report(result);
  machine.Remove();
  return exitCode;
}

}  // namespace

int DemoCommand(const CardOptions& options) {
  return PrintOn(options, Link::Usb,
                 [](std::string&) { return std::optional<printer_core::Document>(SampleCard()); });
}

int PrintCommand(const CardOptions& options) {
  return PrintOn(options, Link::TcpIp,
                 [&options](std::string& error) -> std::optional<printer_core::Document> {
                   std::optional<printer_core::Image> image =
                       printer_core::ReadPng(options.image, &error);
                   if (!image) return std::nullopt;
                   return ImageCard(std::move(*image), options.image.filename().u16string(),
                                    options.fit ? ImageFit::Whole : ImageFit::Cover);
                 });
}

}  // namespace v820
