// v820 status: the status monitor's window of a job as a sender of printer status reports
// outside the package feeds it. The package installed on a fresh machine, printer "V820" on
// USB001 with a job in its queue, the user logged on (the monitor runs); then a ready, a
// warning and an error report on the status pipe, the window saved as
// DIR/status-<n>-<report>.png after each, and the box of Cancel Job without a chosen job.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "card_print.h"
#include "command_output.h"
#include "commands.h"
#include "logon_session.h"
#include "machine.h"
#include "package.h"
#include "picture_folder.h"
#include "printer_core/document.h"
#include "status_sender.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/lists.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/waits.h"
#include "winplat_testing/window_reads.h"
#include "winplat_testing/windows.h"

namespace fs = std::filesystem;
namespace wt = winplat::testing;

namespace v820 {
namespace {

constexpr char16_t kPrinterName[] = u"V820";
constexpr char16_t kWindowTitle[] = u"V820 Status Monitor";
constexpr int kJobListId = 1001;
constexpr int kStatusTextId = 1002;
constexpr int kCancelJobId = 1003;
constexpr int kPagesColumn = 3;
// Simulated milliseconds: ample for a window's start and a report's way through the window's
// queue (one report each 500 ms) on a loaded machine.
constexpr DWORD kWaitMs = 60000;
// The error's blinking shows orange for a second, then the normal colour for a second.
constexpr DWORD kOrangeWaitMs = 5000;
constexpr COLORREF kOrange = RGB(0xFF, 0x9A, 0x00);

// The status text as one line: its heading, then its line.
std::string OneLine(std::u16string text) {
  std::string line;
  for (char c : Utf8(text)) {
    if (c == '\r') continue;
    line += c == '\n' || c == '\t' ? ' ' : c;
  }
  while (line.find("  ") != std::string::npos) line.erase(line.find("  "), 1);
  return line.empty() ? "(no status text)" : line;
}

std::u16string Number(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

bool Send(const std::u16string& report) {
  return statussend::SendStatusReport(report, statussend::ReadReply::No).sent;
}

// The colour of the status text's background in a saved picture of the window, inside the
// edit's border at its lower left, where no text is.
std::optional<COLORREF> StatusBackground(HWND window, const fs::path& picture) {
  const std::optional<RECT> outer = wt::WindowRectOf(window);
  const std::optional<RECT> edit = wt::WindowRectOf(wt::FindControl(window, kStatusTextId));
  std::string error;
  const std::optional<printer_core::Image> image = printer_core::ReadPng(picture, &error);
  if (!outer || !edit || !image || image->bitsPerPixel != 24) return std::nullopt;
  const LONG x = edit->left - outer->left + 8;
  const LONG y = edit->bottom - outer->top - 6;
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return std::nullopt;
  const BYTE* p = image->bits.data() + static_cast<size_t>(y) * image->Stride() + x * 3;
  return RGB(p[2], p[1], p[0]);
}

class StatusPictures {
 public:
  StatusPictures(HWND window, fs::path folder) : window_(window), folder_(std::move(folder)) {}

  // Saves the window as status-<n>-<name>.png and says what its status text shows.
  bool Save(const std::string& name) {
    const fs::path file = Next(name);
    if (!wt::SaveWindowPng(window_, file.string())) return false;
    Said(name, file);
    return true;
  }
  // The same for an error: the picture shows the blinking's orange phase when one comes
  // within a few seconds.
  bool SaveOrange(const std::string& name) {
    const fs::path file = Next(name);
    bool saved = false;
    wt::WaitUntil([&] {
      saved = wt::SaveWindowPng(window_, file.string());
      return saved && StatusBackground(window_, file) == kOrange;
    }, kOrangeWaitMs);
    if (!saved) return false;
    Said(name, file);
    return true;
  }
  bool SaveBox(HWND box, const std::string& name, const std::u16string& text) {
    const fs::path file = Next(name);
    if (!wt::SaveWindowPng(box, file.string())) return false;
    std::printf("  %-10s %s\n             the box says \"%s\"\n", name.c_str(), file.c_str(),
                Utf8(text).c_str());
    return true;
  }

 private:
  fs::path Next(const std::string& name) {
    return fs::absolute(folder_ / ("status-" + std::to_string(++count_) + "-" + name + ".png"));
  }
  void Said(const std::string& name, const fs::path& file) {
    std::printf("  %-10s %s\n             %s\n", name.c_str(), file.c_str(),
                OneLine(wt::WindowText(wt::FindControl(window_, kStatusTextId))).c_str());
    std::fflush(stdout);
  }

  HWND window_;
  fs::path folder_;
  int count_ = 0;
};

bool TextBegins(HWND window, const std::u16string& heading) {
  return wt::WaitUntil(
      [&] { return wt::WindowText(wt::FindControl(window, kStatusTextId)).starts_with(heading); },
      kWaitMs);
}

// The reports and pictures on the window of the job.
int ShowReports(HWND window, uint32_t job, const fs::path& folder) {
  const std::u16string printerJob = std::u16string(kPrinterName) + u"/" + Number(job) + u"/";
  auto update = [&](const char16_t* codes) { return Send(u"UpdateStatus/" + printerJob + codes); };
  StatusPictures pictures(window, folder);
  HWND list = wt::FindControl(window, kJobListId);

  // Ready, and the job's first page printed: its row counts the page once the window has
  // handled both.
  if (!update(u"0x45000000/0x4D000000/0x57000000/0/") || !Send(u"PageEnd/" + printerJob + u"1/"))
    return Fail("the status monitor took no report");
  if (!wt::WaitUntil([&] { return wt::ListCellText(list, 0, kPagesColumn) == u"1"; }, kWaitMs))
    return Fail("the window did not show the ready report");
  if (!pictures.Save("ready")) return Fail("cannot save the window");

  if (!update(u"0x45000000/0x4D000000/0x00570003/0/") || !TextBegins(window, u"Warning Status:"))
    return Fail("the window did not show the warning");
  if (!pictures.Save("warning")) return Fail("cannot save the window");

  if (!update(u"0x45000201/0x4D000000/0x57000000/0/") || !TextBegins(window, u"Error Status:"))
    return Fail("the window did not show the error");
  if (!pictures.SaveOrange("error")) return Fail("cannot save the window");

  // Cancel Job with no job chosen.
  wt::Click(wt::FindControl(window, kCancelJobId));
  const std::optional<wt::MessageBoxInfo> box = wt::WaitForMessageBox(kWaitMs);
  if (!box) return Fail("Cancel Job showed no box");
  const bool saved = pictures.SaveBox(box->hwnd, "cancel-job", box->text);
  wt::AnswerMessageBox(box->hwnd, IDOK);
  return saved ? 0 : Fail("cannot save the box");
}

int RunStatus(const StatusOptions& options, const fs::path& root) {
  std::string error;
  if (!InstallPackage(root, error) || !RegisterStatusMonitor(error)) return Fail(error);
  wt::AddPrinter({.name = kPrinterName, .port = u"USB001", .driver = u"V820"});
  const uint32_t job = wt::QueueJob({.printer = kPrinterName, .document = u"card.png"});
  std::printf("v820: job %u \"card.png\" is in the queue of \"V820\"\n", job);

  const LogonSession logon;
  if (!logon.MonitorRuns()) return Fail("the status monitor does not run");
  if (!Send(u"ShowStatus/V820/" + Number(job) + u"/SN0820001/1/"))
    return Fail("the status monitor took no report");
  HWND window = wt::WaitForWindow(kWindowTitle, kWaitMs);
  if (!window) return Fail("the status window did not open");
  // The window shows: an earlier run's pictures make room for this one's.
  const int result = ClearEarlierPictures(options.png, IsStatusPicture, error)
                         ? ShowReports(window, job, options.png)
                         : Fail(error);
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (!wt::WaitUntil([] { return wt::FindTopWindow(kWindowTitle) == nullptr; }, kWaitMs))
    std::fprintf(stderr, "v820: the status window did not close\n");
  return result;
}

}  // namespace

int StatusCommand(const StatusOptions& options) {
  std::string error;
  if (!MakePictureFolder(options.png, error) || !CheckRoot(options.root, Named::Fresh, error))
    return Fail(error);
  CommandMachine machine;
  if (!machine.Make(options.root, Named::Fresh, error)) return Fail(error);
  SayMachine(machine.Root(), PortOf(Link::Usb, {}));
  const int result = RunStatus(options, machine.Root());
  machine.Remove();
  return result;
}

}  // namespace v820
