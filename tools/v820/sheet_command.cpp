// v820 sheet: the package installed, the simulated printer started and the printer "V820"
// added on USB, the sheet opened on a UI thread of its own as an application would open it;
// each page is selected in turn and saved, then the sheet is cancelled.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "card_print.h"
#include "command_output.h"
#include "commands.h"
#include "loopback_address.h"
#include "machine.h"
#include "package.h"
#include "picture_folder.h"
#include "printer_core/printer_ui.h"
#include "unique_printer.h"
#include "v820sim/printer.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/sheets.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/windows.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

constexpr char16_t kPrinterName[] = u"V820";

// A page's title as its tab shows it: "Card && Ribbon" as "Card & Ribbon", a mnemonic's
// '&' left out.
std::string ShownTitle(const std::u16string& title) {
  std::string shown;
  const std::string text = Utf8(title);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The pages' own message boxes (the ribbon query's answer) are answered OK, each one said.
void AnswerBoxes() {
  for (const winplat::testing::MessageBoxInfo& box : winplat::testing::OpenMessageBoxes()) {
    std::printf("v820: box \"%s\": %s (answered OK)\n", Utf8(box.caption).c_str(),
                Utf8(box.text).c_str());
    winplat::testing::AnswerMessageBox(box.hwnd, IDOK);
  }
}

// The sheet on the machine in `root`.
int ShowSheet(const SheetOptions& options, const fs::path& root) {
  std::string error;
  if (!InstallPackage(root, error)) return Fail(error);
  std::error_code ec;
  v820sim::PrinterConfig config;
  config.address = options.address;
  config.usb_socket = UsbSocketOf(root, error);
  if (config.usb_socket.empty()) return Fail(error);
  config.job_dir = (root / "printer-jobs").string();
  fs::create_directories(config.job_dir, ec);
  v820sim::Printer printer(config);
  if (!printer.Start()) return Fail(PrinterCannotStart(options.address));
  winplat::testing::AddUsbPrinter({.name = "v820", .socket = config.usb_socket, .port_number = 1});
  winplat::testing::AddPrinter({.name = kPrinterName, .port = u"USB001", .driver = u"V820"});
  // The driver's two cards and its size range, as the core reads them from the driver.
  const std::u16string cr80 = u"CR80(54.0 x 85.6 mm)", cr80Extra = u"CR80-Extra(56.0 x 89.4 mm)";
  winplat::testing::AddForm({.name = cr80, .width = 54000, .length = 85600, .right = 54000,
                             .bottom = 85600, .flags = 2});
  winplat::testing::AddForm({.name = cr80Extra, .width = 56000, .length = 89400, .right = 56000,
                             .bottom = 89400, .flags = 2});
  winplat::testing::SetPrinterPaperNames(kPrinterName, {cr80, cr80Extra});
  winplat::testing::SetPrinterPaperExtents(kPrinterName, 500 | (800u << 16), 600 | (950u << 16));

  printer_core::InstallPrinterUi(printer_core::DriverFolderUi());
  PRINTER_DEFAULTSW defaults = {.DesiredAccess = PRINTER_ALL_ACCESS};
  UniquePrinterHandle opened;
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinterName), opened.Put(), &defaults))
    return Fail("the printer cannot be opened");
  HANDLE handle = opened.Get();
  const std::u16string caption = options.device ? printer_core::DeviceSheetCaption(kPrinterName)
                                                : printer_core::DocumentSheetCaption(kPrinterName);
  auto shown = std::async(std::launch::async, [&]() -> LONG {
    if (options.device) return PrinterProperties(nullptr, handle) ? IDOK : -1;
    return DocumentPropertiesW(nullptr, handle, nullptr, nullptr, nullptr, DM_IN_PROMPT);
  });

  int failed = 0;
  HWND sheet = winplat::testing::WaitForSheet(caption, 20000);
  if (sheet == nullptr) {
    ++failed;
    std::fprintf(stderr, "v820: the sheet \"%s\" did not show\n", Utf8(caption).c_str());
  } else {
    // A page asks the printer when it opens; its answer may come as a box.
    if (!options.device) winplat::testing::WaitForMessageBox(3000);
    AnswerBoxes();
    const winplat::testing::SheetInfo info = winplat::testing::ReadSheet(sheet);
    // The pictures of this sheet's pages, an earlier run's removed first.
    std::vector<std::string> names;
    for (size_t i = 0; i < info.pages.size(); ++i)
      names.push_back(std::to_string(i + 1) + "-" + TitleName(info.pages[i].title, "page") +
                      ".png");
    const std::set<std::string> ours(names.begin(), names.end());
    if (!ClearEarlierPictures(
            options.png, [&ours](const std::string& name) { return ours.contains(name); }, error)) {
      ++failed;
      Fail(error);
      names.clear();
    }
    for (size_t i = 0; i < names.size(); ++i) {
      const fs::path file = fs::absolute(options.png / names[i]);
      const bool switched = winplat::testing::SwitchSheetTab(sheet, static_cast<int>(i));
      AnswerBoxes();
      if (!switched || !winplat::testing::SaveWindowPng(sheet, file.string())) {
        ++failed;
        std::fprintf(stderr, "v820: page \"%s\" could not be saved\n",
                     ShownTitle(info.pages[i].title).c_str());
        continue;
      }
      std::printf("v820: page %zu \"%s\": %s\n", i + 1, ShownTitle(info.pages[i].title).c_str(),
                  file.c_str());
    }
    winplat::testing::PressSheetButton(sheet, winplat::testing::SheetButton::Cancel);
  }
  if (shown.get() < 0) {
    ++failed;
    std::fprintf(stderr, "v820: the sheet could not be shown\n");
  }
  opened.Reset();
  printer_core::RemovePrinterUi();
  return failed == 0 ? 0 : 1;
}

}  // namespace

int SheetCommand(const SheetOptions& options) {
  const fs::path root = options.root.empty() ? StartedWithMachine() : options.root;
  std::string error;
  if (!MakePictureFolder(options.png, error) || !CheckRoot(root, Named::Any, error))
    return Fail(error);
  if (!ServedAddress(options.address)) return 2;
  CommandMachine machine;
  if (!machine.Make(root, Named::Any, error)) return Fail(error);
  SayMachine(machine.Root(), PortOf(Link::Usb, {}));
  const int result = ShowSheet(options, machine.Root());
  machine.Remove();
  return result;
}

}  // namespace v820
