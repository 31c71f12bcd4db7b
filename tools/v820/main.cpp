// v820: makes a simulated machine, installs the package into its driver folder, starts the
// simulated printer and prints a card through the rendering plug-in.
//   v820 print [OPTIONS] IMAGE.png   one side, the image over the whole card, over TCP/IP
//   v820 demo [OPTIONS]              the sample card, both sides, over USB
// OPTIONS: --root DIR (the machine), --out DIR (the card images), --address A.B.C.D (the
// simulated printer's loopback address, 127.0.0.1 unless given)
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>
#include <winspool.h>

#include "printer_core/printer_core.h"
#include "private_devmode.h"
#include "sample_card.h"
#include "v820sim/print_job.h"
#include "v820sim/printer.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/net.h"
#include "winplat_testing/ports.h"
#include "winplat_testing/spooler.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kPrinterName[] = u"V820";
constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
// The deliverables a print needs, beside this program when it is built.
constexpr const char* kPackageFiles[] = {"TLV820.dll", "TLV820FM.dll", "TLV820CL.dll",
                                         "TLV820CMS.dat", "pn820cl.dll"};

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
               "       v820 print [--root DIR] [--out DIR] [--address 127.X.Y.Z] IMAGE.png\n");
  return 2;
}

// The simulated printer serves only on the machine's own loopback network.
bool IsLoopback(const std::string& address) {
  unsigned parts[4];
  char end = 0;
  if (std::sscanf(address.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &end) != 4)
    return false;
  return parts[0] == 127 && parts[1] <= 255 && parts[2] <= 255 && parts[3] <= 255;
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
  if (!IsLoopback(options.address)) return false;
  if (options.command == "print") return !options.image.empty();
  return options.command == "demo" && options.image.empty();
}

// A new machine root, unless one was named; the stand-in finds it through V820_ROOT.
bool MakeMachine(Options& options) {
  if (options.root.empty()) {
    std::string pattern = (fs::temp_directory_path() / "v820-machine-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    options.root = pattern;
  }
  std::error_code ec;
  fs::create_directories(options.root, ec);
  options.root = fs::absolute(options.root);
  return !ec && ::setenv("V820_ROOT", options.root.c_str(), 1) == 0;
}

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

int Fail(const std::string& message) {
  std::fprintf(stderr, "v820: %s\n", message.c_str());
  return 1;
}

// How the printer "V820" reaches the simulated printer.
enum class Link { Usb, TcpIp };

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

int Print(Options& options, const printer_core::Document& document, Link link) {
  std::string error;
  if (!Install(options.root, error)) return Fail(error);
  v820sim::PrinterConfig config;
  config.address = options.address;
  config.usb_socket = (options.root / "v820-usb.sock").string();
  config.job_dir = (options.root / "printer-jobs").string();
  std::error_code ec;
  fs::create_directories(config.job_dir, ec);
  v820sim::Printer printer(config);
  if (!printer.Start()) return Fail("the simulated printer cannot start on " + options.address);
  const std::string port = AddPrinterOn(link, config.usb_socket, options.address);
  std::printf("v820: machine %s, printer \"V820\" on %s\n", options.root.c_str(), port.c_str());

  auto core =
      printer_core::PrinterCore::Load(std::u16string(kDriverFolder) + u"\\TLV820.dll", &error);
  if (!core) return Fail("cannot load the rendering plug-in: " + error);
  printer_core::JobOptions job;
  const bool duplex = document.pages.size() > 1;
  job.configure = [duplex](DEVMODEW& publicDm, BYTE* privateDm) {
    publicDm.dmOrientation = DMORIENT_PORTRAIT;
    publicDm.dmDuplex = duplex ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
    auto& dm = *reinterpret_cast<PrivateDevmode*>(privateDm);
    dm.Duplex = duplex ? 1 : 0;
    dm.HasDuplexUnit = 1;
  };
  Progress progress(document.pages.size());
  const printer_core::PrintResult result = printer_core::Print(*core, document, job, &progress);
  if (!result.ok) return Fail("printing stopped in " + result.failedCall);
  if (const std::string reason = UndeliveredReason(result.jobId); !reason.empty())
    return Fail("the job did not reach the printer: " + reason);

  const std::vector<std::string> files = printer.WaitForJobFiles(1, 10000);
  if (files.empty()) return Fail("no print data reached the printer");
  std::ifstream in(files.front(), std::ios::binary);
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  const v820sim::JobResult printed = v820sim::PrintJob(data, options.out);
  if (!printed.ok) return Fail("the printer refused the job: " + printed.error);
  std::printf("v820: %zu card(s) printed, %zu bytes of print data\n", printed.cards, data.size());
  for (const v820sim::CardImage& image : printed.images)
    std::printf("  card %d %-5s %-8s %s\n", image.card, image.side.c_str(), image.panel.c_str(),
                fs::absolute(image.file).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return Usage();
  if (!MakeMachine(options)) return Fail("cannot make the machine folder");
  if (options.command == "demo") return Print(options, SampleCard(), Link::Usb);

  std::string error;
  auto image = printer_core::ReadPng(options.image, &error);
  if (!image) return Fail(error);
  return Print(options, ImageCard(std::move(*image), options.image.filename().u16string()),
               Link::TcpIp);
}
