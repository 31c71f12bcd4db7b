#include "card_print.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <windows.h>
#include <winspool.h>

#include "printer_core/printer_core.h"
#include "v820sim/print_job.h"
#include "v820sim/printer.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

constexpr char16_t kPrinterName[] = u"V820";
constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
// The deliverables a print needs, beside this program when it is built.
constexpr const char* kPackageFiles[] = {"TLV820.dll", "TLV820FM.dll", "TLV820CL.dll",
                                         "TLV820CMS.dat", "pn820cl.dll"};

// Copies the package into the machine's driver folder (drive C: is the root's "c").
bool Install(const fs::path& root, std::string& error) {
  const fs::path from = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path to = root / "c/Windows/System32/spool/drivers/x64/3";
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const char* file : kPackageFiles) {
    fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot install " + (from / file).string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

class Progress : public printer_core::PageObserver {
 public:
  explicit Progress(size_t pages) : pages_(pages) {}
  void PageSent(printer_core::CoreDevice&, int page) override {
    std::printf("v820: page %d of %zu rendered\n", page, pages_);
    std::fflush(stdout);
  }

 private:
  size_t pages_;
};

// Adds the printer "V820" on a port of that link; what the screen says of it.
std::string AddPrinterOn(Link link, const std::string& usbSocket, const std::string& address) {
  switch (link) {
    case Link::Usb:
      winplat::testing::AddUsbPrinter({.name = "v820", .socket = usbSocket, .port_number = 1});
      winplat::testing::AddPrinter({.name = kPrinterName, .port = u"USB001", .driver = u"V820"});
      return "USB port USB001";
    case Link::TcpIp:
      winplat::testing::AddTcpIpPort(u"LAN_1", address);
      // The search for the printer's network interface is a broadcast.
      winplat::testing::SetBroadcastAddress(address);
      winplat::testing::AddPrinter({.name = kPrinterName, .port = u"LAN_1", .driver = u"V820"});
      return "TCP/IP port LAN_1, " + address + ":9100";
  }
  return {};
}

std::string ToNarrow(const WCHAR* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  narrow.pop_back();
  return narrow;
}

// Why the spooler still holds the job: it could not hand it to the port. Empty once the job
// has left the queue.
std::string UndeliveredReason(DWORD jobId) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(kPrinterName, &printer, nullptr)) return "the printer has gone";
  DWORD needed = 0;
  GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::string reason;
  if (needed >= sizeof(JOB_INFO_1W) && GetJobW(printer, jobId, 1, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    if (info->pStatus != nullptr) reason = ToNarrow(info->pStatus);
    if (reason.empty()) reason = "the job is still spooled";
  }
  ClosePrinter(printer);
  return reason;
}

CardResult Failed(std::string error) {
  CardResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

CardResult PrintCard(const CardJob& job, const printer_core::Document& document) {
  std::string error;
  if (!Install(job.root, error)) return Failed(error);
  v820sim::PrinterConfig config;
  config.address = job.address;
  config.usb_socket = (job.root / "v820-usb.sock").string();
  config.job_dir = (job.root / "printer-jobs").string();
  std::error_code ec;
  fs::create_directories(config.job_dir, ec);
  v820sim::Printer printer(config);
  if (!printer.Start()) return Failed("the simulated printer cannot start on " + job.address);
  const std::string port = AddPrinterOn(job.link, config.usb_socket, job.address);
  std::printf("v820: machine %s, printer \"V820\" on %s\n", job.root.c_str(), port.c_str());

  auto core =
      printer_core::PrinterCore::Load(std::u16string(kDriverFolder) + u"\\TLV820.dll", &error);
  if (!core) return Failed("cannot load the rendering plug-in: " + error);
  printer_core::JobOptions options;
  const bool duplex = document.pages.size() > 1;
  const bool landscape = document.pageSize.cx > document.pageSize.cy;
  options.configure = [&job, duplex, landscape](DEVMODEW& publicDm, BYTE* privateDm) {
    publicDm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    publicDm.dmDuplex = duplex ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
    auto& dm = *reinterpret_cast<PrivateDevmode*>(privateDm);
    dm.Duplex = duplex ? 1 : 0;
    dm.HasDuplexUnit = 1;
    if (job.settings) job.settings(dm);
  };
  Progress progress(document.pages.size());
  const printer_core::PrintResult printed =
      printer_core::Print(*core, document, options, &progress);
  if (!printed.ok) return Failed("printing stopped in " + printed.failedCall);
  if (const std::string reason = UndeliveredReason(printed.jobId); !reason.empty())
    return Failed("the job did not reach the printer: " + reason);

  const std::vector<std::string> files = printer.WaitForJobFiles(1, 10000);
  if (files.empty()) return Failed("no print data reached the printer");
  std::ifstream in(files.front(), std::ios::binary);
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  v820sim::JobResult cards = v820sim::PrintJob(data, job.out);
  if (!cards.ok) return Failed("the printer refused the job: " + cards.error);
  CardResult result;
  result.ok = true;
  result.cards = cards.cards;
  result.bytes = data.size();
  result.images = std::move(cards.images);
  return result;
}

}  // namespace v820
