// v820: makes a simulated machine, installs the package into its driver folder, starts the
// simulated printer and prints a card through the rendering plug-in.
//   v820 print [--root DIR] [--out DIR] IMAGE.png   one side: the image over the whole card
//   v820 demo [--root DIR] [--out DIR]              the sample card, both sides
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "printer_core/printer_core.h"
#include "sample_card.h"
#include "v820sim/print_job.h"
#include "v820sim/printer.h"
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
};

int Usage() {
  std::fprintf(stderr,
               "usage: v820 demo [--root DIR] [--out DIR]\n"
               "       v820 print [--root DIR] [--out DIR] IMAGE.png\n");
  return 2;
}

bool Parse(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--root" || arg == "--out") && i + 1 < argc)
      (arg == "--root" ? options.root : options.out) = argv[++i];
    else if (arg.rfind("--", 0) != 0 && options.image.empty())
      options.image = arg;
    else
      return false;
  }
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

int Print(Options& options, const printer_core::Document& document, bool duplex) {
  std::string error;
  if (!Install(options.root, error)) return Fail(error);
  winplat::testing::AddPrinter({.name = kPrinterName, .port = u"USB001", .driver = u"V820"});
  v820sim::Printer printer({});
  if (!printer.Start()) return Fail("the simulated printer cannot start on 127.0.0.1");
  std::printf("v820: machine %s, printer \"V820\" on 127.0.0.1\n", options.root.c_str());

  auto core = printer_core::PrinterCore::Load(std::u16string(kDriverFolder) + u"\\TLV820.dll", &error);
  if (!core) return Fail("cannot load the rendering plug-in: " + error);
  printer_core::JobOptions job;
  job.configure = [duplex](DEVMODEW& publicDm, BYTE*) {
    publicDm.dmOrientation = DMORIENT_PORTRAIT;
    publicDm.dmDuplex = duplex ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
  };
  Progress progress(document.pages.size());
  const printer_core::PrintResult result = printer_core::Print(*core, document, job, &progress);
  if (!result.ok) return Fail("printing stopped in " + result.failedCall);

  const auto jobs = winplat::testing::PrinterJobs(kPrinterName);
  if (jobs.empty() || jobs.back().data.empty()) return Fail("no print data reached the printer");
  const v820sim::JobResult printed = v820sim::PrintJob(jobs.back().data, options.out);
  if (!printed.ok) return Fail("the printer refused the job: " + printed.error);
  std::printf("v820: %zu card(s) printed, %zu bytes of print data\n", printed.cards,
              jobs.back().data.size());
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
  if (options.command == "demo") return Print(options, SampleCard(), true);

  std::string error;
  auto image = printer_core::ReadPng(options.image, &error);
  if (!image) return Fail(error);
  return Print(options, ImageCard(std::move(*image), options.image.filename().u16string()), false);
}
