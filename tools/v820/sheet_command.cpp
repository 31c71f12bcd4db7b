// v820 sheet: the package installed, the simulated printer started and the printer "V820"
// added on USB, the sheet opened on a UI thread of its own as an application would open it;
// each page is selected in turn and saved, then the sheet is cancelled.
#include "sheet_command.h"

#include <windows.h>
#include <winspool.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>

#include "loopback_address.h"
#include "machine.h"
#include "package.h"
#include "printer_core/printer_ui.h"
#include "v820sim/printer.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/sheets.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/windows.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kPrinterName[] = u"V820";

struct SheetOptions {
  bool device = false;
  fs::path png;
  fs::path root;
  std::string address = "127.0.0.1";
};

int Usage() {
  std::fprintf(stderr,
               "usage: v820 sheet [--device] --png DIR [--root DIR] [--address 127.X.Y.Z]\n");
  return 2;
}

bool Parse(int argc, char** argv, SheetOptions& options) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--device")
      options.device = true;
    else if (arg == "--png" && i + 1 < argc)
      options.png = argv[++i];
    else if (arg == "--root" && i + 1 < argc)
      options.root = argv[++i];
    else if (arg == "--address" && i + 1 < argc)
      options.address = argv[++i];
    else
      return false;
  }
  return !options.png.empty();
}

std::string Utf8(const std::u16string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// "Card && Ribbon" as "card-ribbon".
std::string FileNameOf(const std::u16string& title) {
  std::string name;
  for (char c : Utf8(title)) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name.empty() ? "page" : name;
}

// The pages' own message boxes (the ribbon query's answer) are answered OK, each one said.
void AnswerBoxes() {
  for (const winplat::testing::MessageBoxInfo& box : winplat::testing::OpenMessageBoxes()) {
    std::printf("v820: box \"%s\": %s (answered OK)\n", Utf8(box.caption).c_str(),
                Utf8(box.text).c_str());
    winplat::testing::AnswerMessageBox(box.hwnd, IDOK);
  }
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "v820: %s\n", message.c_str());
  return 1;
}

// The sheet on the machine in `root`.
int ShowSheet(const SheetOptions& options, const fs::path& root) {
  std::string error;
  if (!v820::InstallPackage(root, error)) return Fail(error);
  std::error_code ec;
  fs::create_directories(options.png, ec);
  if (ec) return Fail("cannot make " + options.png.string() + ": " + ec.message());

  v820sim::PrinterConfig config;
  config.address = options.address;
  config.usb_socket = (root / "v820-usb.sock").string();
  config.job_dir = (root / "printer-jobs").string();
  fs::create_directories(config.job_dir, ec);
  v820sim::Printer printer(config);
  if (!printer.Start()) return Fail(v820::PrinterCannotStart(options.address));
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
  HANDLE handle = nullptr;
  if (!OpenPrinterW(kPrinterName, &handle, &defaults)) return Fail("the printer cannot be opened");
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
    for (size_t i = 0; i < info.pages.size(); ++i) {
      const fs::path file = fs::absolute(
          options.png / (std::to_string(i + 1) + "-" + FileNameOf(info.pages[i].title) + ".png"));
      const bool switched = winplat::testing::SwitchSheetTab(sheet, static_cast<int>(i));
      AnswerBoxes();
      if (!switched || !winplat::testing::SaveWindowPng(sheet, file.string())) {
        ++failed;
        std::fprintf(stderr, "v820: page \"%s\" could not be saved\n",
                     Utf8(info.pages[i].title).c_str());
        continue;
      }
      std::printf("v820: page %zu \"%s\": %s\n", i + 1, Utf8(info.pages[i].title).c_str(),
                  file.c_str());
    }
    winplat::testing::PressSheetButton(sheet, winplat::testing::SheetButton::Cancel);
  }
  if (shown.get() < 0) {
    ++failed;
    std::fprintf(stderr, "v820: the sheet could not be shown\n");
  }
  ClosePrinter(handle);
  printer_core::RemovePrinterUi();
  return failed == 0 ? 0 : 1;
}

}  // namespace

int SheetCommand(int argc, char** argv) {
  SheetOptions options;
  if (!Parse(argc, argv, options)) return Usage();
  if (!v820::ServedAddress(options.address)) return 2;
  v820::CommandMachine machine;
  std::string error;
  if (!machine.Make(options.root.empty() ? v820::StartedWithMachine() : options.root,
                    v820::Named::Any, error))
    return Fail(error);
  const int result = ShowSheet(options, machine.Root());
  machine.Remove();
  return result;
}
