/*
 * Runs one card job from installation to saved pictures and turns each failing step into a message
 * for the caller. PrintCard drives the steps in order, while a second thread polls for message
 * boxes and answers them, so a box that opens during the print call does not have to wait for that
 * call to return. The two threads share the text of the last answer, under a lock, and a stop
 * flag. After printing, success is checked in stages: the print call itself, the spooler's queue,
 * the data the printer received, and the pictures made from it.
 */
#include "card_print.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <windows.h>
#include <winspool.h>

#include "command_output.h"
#include "logon_session.h"
#include "machine.h"
#include "package.h"
#include "picture_folder.h"
#include "printer_core/printer_core.h"
#include "printercomm/identity_block.h"
#include "unique_printer.h"
#include "v820sim/print_job.h"
#include "v820sim/printer.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/dialogs.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

// AddPrinterOn creates the printer under this name and UndeliveredReason opens it again by the
// same name.
constexpr char16_t kPrinterName[] = u"V820";
constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// Watches the machine for message boxes while the job runs and answers each once, with the
// command of the chosen button, as the box's button sends it: the watch goes on at once,
// whatever the box's thread does after the box.
class QuestionWatch {
 public:
  // An unset answerer is replaced here, so Watch can call answer_ without testing it.
  explicit QuestionWatch(Answerer answer)
      : answer_(answer ? std::move(answer) : Answerer(&AskOnTerminal)),
        thread_([this] { Watch(); }) {}
  // The join waits for the current round to finish: a sleep of 50 ms at most, or a question until
  // its answerer returns.
  ~QuestionWatch() {
    stop_ = true;
    thread_.join();
  }
  QuestionWatch(const QuestionWatch&) = delete;
  QuestionWatch& operator=(const QuestionWatch&) = delete;

  // ", after the question from "V820" was answered Cancel" for the last answered question;
  // empty when none was asked.
  std::string LastAnswer() const {
    // Called from the printing thread while Watch may be storing a newer answer.
    std::lock_guard lock(lock_);
    return lastAnswer_;
  }

 private:
  void Watch() {
    // A box can still be open at the next poll, after its answer was posted; its handle in this
    // set keeps it from being asked about twice.
    std::set<HWND> answered;
    while (!stop_) {
      for (const winplat::testing::MessageBoxInfo& box : winplat::testing::OpenMessageBoxes()) {
        if (!answered.insert(box.hwnd).second) continue;
        // Runs without the lock, as a person may take long to answer and LastAnswer must not wait
        // for that.
        const int button = answer_({.caption = box.caption, .text = box.text, .flags = box.flags});
        {
          // Kept before the answer goes back: the job may end as soon as it does.
          std::lock_guard lock(lock_);
          lastAnswer_ = ", after the question from \"" + Utf8(box.caption) + "\" was answered " +
                        (button == IDCANCEL ? "Cancel" : "OK");
        }
        PostMessageW(box.hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      }
      Sleep(50);
    }
  }

  Answerer answer_;
  mutable std::mutex lock_;
  std::string lastAnswer_;
  std::atomic<bool> stop_{false};
  // Declared last because members are built in declaration order and Watch uses the others as soon
  // as the thread starts.
  std::thread thread_;
};

class Progress : public printer_core::PageObserver {
 public:
  explicit Progress(size_t pages) : pages_(pages) {}
  void PageSent(printer_core::CoreDevice&, int page) override {
    std::printf("v820: page %d of %zu rendered\n", page, pages_);
    std::fflush(stdout);
    // Stopped names the page after this one: with page 1 of 2 sent, a failure is reported on page
    // 2 of 2; with none sent, on page 1.
    sent_ = page;
  }

  // Where a job that failed in `call` stopped, as a person following it tells it.
  std::string Stopped(const std::string& call) const {
    if (call == "EnablePDEV") return "the rendering plug-in did not take the job's settings";
    if (call == "StartDocPrinterW") return "the spooler did not take the job";
    if (call == "DrvStartDoc") return "printing stopped before the job started";
    if (call == "DrvEndDoc") return "printing stopped at the end of the job";
    return "printing stopped on page " + std::to_string(sent_ + 1) + " of " +
           std::to_string(pages_);
  }

 private:
  size_t pages_;
  int sent_ = 0;
};

// Adds the printer "V820" on a port of that link.
void AddPrinterOn(Link link, const std::string& usbSocket, const std::string& address) {
  switch (link) {
    case Link::Usb:
      winplat::testing::AddUsbPrinter({.name = "v820", .socket = usbSocket, .port_number = 1});
      winplat::testing::AddPrinter({.name = kPrinterName, .port = u"USB001", .driver = u"V820"});
      return;
    case Link::TcpIp:
      winplat::testing::AddTcpIpPort(u"LAN_1", address);
      // The search for the printer's network interface is a broadcast.
      winplat::testing::SetBroadcastAddress(address);
      winplat::testing::AddPrinter({.name = kPrinterName, .port = u"LAN_1", .driver = u"V820"});
      return;
  }
}

// Why the spooler still holds the job: it could not hand it to the port. Empty once the job
// has left the queue.
std::string UndeliveredReason(DWORD jobId) {
  // An empty result counts as delivered for PrintCard, so a job that is still held must always
  // yield some text.
  UniquePrinterHandle printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinterName), printer.Put(), nullptr))
    return "the printer has gone";
  DWORD needed = 0;
  // The first call has no buffer and only asks for the size. If the job has left the queue, no
  // record comes back, here or in the second call, and the reason stays empty.
  GetJobW(printer.Get(), jobId, 1, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::string reason;
  if (needed >= sizeof(JOB_INFO_1W) &&
      GetJobW(printer.Get(), jobId, 1, buffer.data(), needed, &needed)) {
    // pStatus points into the buffer, so its text is copied out before the buffer goes. It may be
    // null or empty, and then the general text stands in.
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    if (info->pStatus != nullptr) reason = Utf8(info->pStatus);
    if (reason.empty()) reason = "the job is still spooled";
  }
  return reason;
}

CardResult Failed(std::string error) {
  CardResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

// Repeats the port names that AddPrinterOn uses; change them together.
std::string PortOf(Link link, const std::string& address) {
  return link == Link::Usb ? "USB port USB001" : "TCP/IP port LAN_1, " + address + ":9100";
}

int AskOnTerminal(const Question& question) {
  // The low four bits of the flags hold the button set, the icon and modality lie above: 0x31 &
  // 0xF is 1, MB_OKCANCEL.
  const bool okCancel = (question.flags & 0xF) == MB_OKCANCEL;
  std::printf("v820: a question from the machine, \"%s\":\n", Utf8(question.caption).c_str());
  std::string text = Utf8(question.text);
  std::erase(text, '\r');
  // Prints line by line, indented. "A\nB" has size 3: the first round prints 0 to 1, the second 2
  // to 3, and start becomes 4, which ends the loop. Empty text still prints one blank line.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::printf("    %s\n", text.substr(start, end - start).c_str());
    start = end + 1;
  }
  const int fallback = okCancel ? IDCANCEL : IDOK;
  if (!::isatty(STDIN_FILENO)) {
    std::printf("v820: nobody at a terminal to ask: answering %s\n", okCancel ? "Cancel" : "OK");
    std::fflush(stdout);
    return fallback;
  }
  // Any other input repeats the prompt when there is a choice; a box with OK alone accepts
  // whatever line comes.
  for (;;) {
    std::printf(okCancel ? "v820: answer [o]k or [c]ancel: " : "v820: press Enter for OK: ");
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) {
      std::printf("\nv820: no answer: %s\n", okCancel ? "Cancel" : "OK");
      return fallback;
    }
    if (!okCancel) return IDOK;
    if (line == "o" || line == "O" || line == "ok" || line == "OK") return IDOK;
    if (line == "c" || line == "C" || line == "cancel" || line == "Cancel") return IDCANCEL;
  }
}

CardResult PrintCard(const CardJob& job, const printer_core::Document& document) {
  std::string error;
  v820sim::PrinterConfig config;
  config.address = job.address;
  config.usb_socket = UsbSocketOf(job.root, error);
  if (config.usb_socket.empty()) return Failed(error);
  if (!InstallForPrinting(job.root, error) || !RegisterStatusMonitor(error)) return Failed(error);
  // Follows the installation, since the logon starts the monitor installed there. Locals are
  // destroyed in reverse order, so the question watch stops before the logon session ends, on
  // every return path below.
  const LogonSession logon;
  const QuestionWatch questions(job.answer);
  config.job_dir = (job.root / "printer-jobs").string();
  // The identity is changed before the printer is constructed from config.
  if (job.printerRibbon)
    printercomm::IdentityBlockIn(config.identity.data()).ribbonType =
        static_cast<BYTE>(*job.printerRibbon);
  std::error_code ec;
  fs::create_directories(config.job_dir, ec);
  v820sim::Printer printer(config);
  if (!printer.Start()) return Failed(PrinterCannotStart(job.address));
  AddPrinterOn(job.link, config.usb_socket, job.address);

  auto core =
      printer_core::PrinterCore::Load(std::u16string(kDriverFolder) + u"\\TLV820.dll", &error);
  if (!core) return Failed("cannot load the rendering plug-in: " + error);
  printer_core::JobOptions options;
  const bool duplex = document.pages.size() > 1;
  // A square page counts as portrait. The same value sets the job's orientation and, after
  // printing, how the card is held for its pictures.
  const bool landscape = document.pageSize.cx > document.pageSize.cy;
  options.configure = [&job, duplex, landscape](DEVMODEW& publicDm, BYTE* privateDm) {
    publicDm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    publicDm.dmDuplex = duplex ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
    // The private part arrives as raw bytes, so PrivateDevmode must match the plug-in's layout.
    // Duplex is set here as well as in the public part, and both must agree.
    auto& dm = *reinterpret_cast<PrivateDevmode*>(privateDm);
    dm.Duplex = duplex ? 1 : 0;
    dm.HasDuplexUnit = 1;
    // Runs last, so the caller's changes win over the values set above.
    if (job.settings) job.settings(dm);
  };
  Progress progress(document.pages.size());
  const printer_core::PrintResult printed =
      printer_core::Print(*core, document, options, &progress);
  if (!printed.ok) return Failed(progress.Stopped(printed.failedCall) + questions.LastAnswer());
  // A print call that succeeded only means that the spooler has the job; the port may still have
  // failed to take it.
  if (const std::string reason = UndeliveredReason(printed.jobId); !reason.empty())
    return Failed("the job did not reach the printer: " + reason);

  const std::vector<std::string> files = printer.WaitForJobFiles(1, 10000);
  if (files.empty()) return Failed("no print data reached the printer");
  // The printer took the job: the pictures of an earlier run make room for this one's.
  if (fs::is_directory(job.out, ec) && !ClearEarlierPictures(job.out, IsCardPicture, error))
    return Failed("the card was printed, but its pictures were not saved: " + error);
  const v820sim::Bytes data = v820sim::JobFileBytes(files.front());
  v820sim::JobResult cards = v820sim::PrintJob(
      data, job.out, landscape ? v820sim::CardHold::Landscape : v820sim::CardHold::Portrait);
  // cards.printed tells a refused job from a printed card whose pictures could not be written.
  if (!cards.ok)
    return Failed(!cards.printed
                      ? "the printer refused the job: " + cards.error
                      : "the card was printed, but its pictures were not saved: " + cards.error);
  // The error stays empty on success, and bytes counts the print data received, not the size of
  // the pictures.
  CardResult result;
  result.ok = true;
  result.cards = cards.cards;
  result.bytes = data.size();
  result.images = std::move(cards.images);
  return result;
}

}  // namespace v820
