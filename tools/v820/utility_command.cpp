// v820 utility: installs "TLV820 UtilityTool.exe" into the machine's driver folder, starts a
// simulated V820 (its identity telling the ribbon of --ribbon) on USB as printer "V820", starts
// the utility as the Maintenance page does and selects each main item of its tree as a user
// would, waiting for each read; the dialog of each item goes to DIR/utility-<n>-<item>.png.
#include <windows.h>

#include <winplat_testing/devices.h>
#include <winplat_testing/dialogs.h>
#include <winplat_testing/logon.h>
#include <winplat_testing/spooler.h>
#include <winplat_testing/trees.h>
#include <winplat_testing/waits.h>
#include <winplat_testing/windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "card_print.h"
#include "command_output.h"
#include "commands.h"
#include "loopback_address.h"
#include "machine.h"
#include "package.h"
#include "picture_folder.h"
#include "printercomm/identity_block.h"
#include "unique_handle.h"
#include "utility_services.h"
#include "v820sim/printer.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr int kTreeId = 1000;
constexpr int kReadId = 1005;
constexpr int kMainStatusId = 1029;
// Simulated milliseconds for a program start and a read of every group; for the start of a
// read that is sure to come (it is missed only when it ended between two looks).
constexpr DWORD kWaitMs = 600000;
constexpr DWORD kReadStartMs = 10000;

// A read disables the Read button from its start to its end; one starts when the dialog opens
// and right after a selection changes, and lasts at least 200 ms a group.
bool WaitForRead(HWND dialog) {
  HWND read = winplat::testing::FindControl(dialog, kReadId);
  auto enabled = [read] { return winplat::testing::ReadControl(read).enabled; };
  winplat::testing::WaitUntil([&] { return !enabled(); }, kReadStartMs);
  return winplat::testing::WaitUntil(enabled, kWaitMs) && winplat::testing::WaitIdle(dialog);
}

bool Selected(HWND tree, const std::u16string& text) {
  for (const winplat::testing::TreeItemInfo& item : winplat::testing::ReadTreeItems(tree))
    if (item.text == text) return item.selected;
  return false;
}

// Selects the item once the dialog takes input again: a click while a read or a status poll
// holds the controls disabled is lost, and is made again.
bool SelectItem(HWND dialog, HWND tree, const std::u16string& text) {
  HWND read = winplat::testing::FindControl(dialog, kReadId);
  auto takesInput = [&] {
    return winplat::testing::ReadControl(tree).enabled &&
           winplat::testing::ReadControl(read).enabled;
  };
  return winplat::testing::WaitUntil(
      [&] { return takesInput() && winplat::testing::SelectTreeItem(tree, text, kWaitMs); },
      kWaitMs);
}

// The utility on the fresh machine in `root`.
int RunUtility(const UtilityOptions& options, const fs::path& root) {
  std::string error;
  if (!InstallUtility(root, error)) return Fail(error);

  v820sim::PrinterConfig config;
  config.address = options.address;
  config.usb_socket = UsbSocketOf(root, error);
  if (config.usb_socket.empty()) return Fail(error);
  printercomm::IdentityBlockIn(config.identity.data()).ribbonType =
      static_cast<BYTE>(options.ribbon);
  v820sim::Printer printer(config);
  if (!printer.Start()) return Fail(PrinterCannotStart(options.address));
  winplat::testing::AddUsbPrinter({.name = "v820", .socket = config.usb_socket, .port_number = 1});
  winplat::testing::AddPrinter({.name = u"V820", .port = u"USB001", .driver = u"V820"});

  std::u16string commandLine = u"\"";
  commandLine += kDriverFolder;
  commandLine += u"\\";
  commandLine += kUtilityProgram;
  commandLine += u"\" V820";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return Fail("cannot start the utility: error " + std::to_string(GetLastError()));
  const UniqueKernelHandle utility(process.hProcess);
  const UniqueKernelHandle utilityThread(process.hThread);

  std::printf("v820: the utility reads the printer; its dialog is saved for each main item\n");
  int result = 0;
  HWND dialog =
      winplat::testing::WaitForWindow(u"V820" + std::u16string(kUtilityTitleSuffix), kWaitMs);
  if (!dialog) {
    result = Fail("the utility's window did not open");
  } else if (!WaitForRead(dialog)) {
    result = Fail("the first read did not end");
  } else {
    // The first status poll's texts, which the dialog shows shortly after its first read.
    HWND mainStatus = winplat::testing::FindControl(dialog, kMainStatusId);
    winplat::testing::WaitUntil(
        [&] { return !winplat::testing::ReadControl(mainStatus).text.empty(); }, kReadStartMs);
    HWND tree = winplat::testing::FindControl(dialog, kTreeId);
    const std::vector<winplat::testing::TreeItemInfo> items = winplat::testing::ReadTreeItems(tree);
    // The dialog read the printer: an earlier run's pictures make room for this one's.
    if (!ClearEarlierPictures(options.out, IsUtilityPicture, error)) result = Fail(error);
    for (size_t i = 0; i < items.size() && result == 0; ++i) {
      const fs::path file = fs::absolute(options.out / ("utility-" + std::to_string(i + 1) + "-" +
                                                        TitleName(items[i].text, "item") + ".png"));
      // The item the dialog opened with starts no read of its own.
      const bool read = !Selected(tree, items[i].text);
      if (!SelectItem(dialog, tree, items[i].text) ||
          !(read ? WaitForRead(dialog) : winplat::testing::WaitIdle(dialog)))
        result = Fail("cannot select " + Utf8(items[i].text));
      else if (!winplat::testing::SaveWindowPng(dialog, file.string()))
        result = Fail("cannot save " + file.string());
      else
        std::printf("  %-22s %s\n", Utf8(items[i].text).c_str(), file.c_str());
    }
  }
  if (dialog) PostMessageW(dialog, WM_CLOSE, 0, 0);
  if (!winplat::testing::WaitForProcessEnd(utility.Get(), kWaitMs))
    TerminateProcess(utility.Get(), 1);
  return result;
}

}  // namespace

int UtilityCommand(const UtilityOptions& options) {
  std::string error;
  if (!MakePictureFolder(options.out, error) || !CheckRoot(options.root, Named::Fresh, error))
    return Fail(error);
  if (!ServedAddress(options.address)) return 2;
  CommandMachine machine;
  if (!machine.Make(options.root, Named::Fresh, error)) return Fail(error);
  SayMachine(machine.Root(), PortOf(Link::Usb, {}));
  const int result = RunUtility(options, machine.Root());
  if (!machine.Temporary()) std::printf("v820: the machine is at %s\n", machine.Root().c_str());
  machine.Remove();
  return result;
}

}  // namespace v820
