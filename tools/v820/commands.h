// The commands of `v820`, each with the options its command line gave (main.cpp declares
// them once, with their help). Each returns the program's exit code: 0 done, 1 failed, 2 a
// slip of the command line found after parsing (an address that is no loopback one, a
// missing machine).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace v820 {

// The loopback address the simulated printer serves on unless --address names another.
inline constexpr char kDefaultAddress[] = "127.0.0.1";

// `v820 demo` and `v820 print IMAGE.png`: a card printed to the simulated printer.
struct CardOptions {
  std::filesystem::path root;  // the machine; empty: a temporary one
  std::filesystem::path out = "v820-cards";
  std::string address = kDefaultAddress;
  std::optional<int> ribbon;    // the ribbon the printer holds; its own when empty
  bool askRibbon = false;       // no ribbon detection: a ribbon not the job's is asked about
  std::filesystem::path image;  // print only
  bool fit = false;             // print: the whole image on the page, white around it
};
int DemoCommand(const CardOptions& options);
int PrintCommand(const CardOptions& options);

// `v820 utility`: the printer utility's dialog per main item as PNG pictures.
struct UtilityOptions {
  std::filesystem::path root;
  std::filesystem::path out = "v820-utility";
  std::string address = kDefaultAddress;
  int ribbon = 0;
};
int UtilityCommand(const UtilityOptions& options);

// `v820 sheet`: each page of the document (or device) sheet as a PNG picture.
struct SheetOptions {
  bool device = false;
  std::filesystem::path png;
  std::filesystem::path root;  // empty: V820_ROOT, else a temporary machine
  std::string address = kDefaultAddress;
};
int SheetCommand(const SheetOptions& options);

// `v820 status`: the status window of a job after a ready, a warning and an error report.
struct StatusOptions {
  std::filesystem::path png;
  std::filesystem::path root;
};
int StatusCommand(const StatusOptions& options);

// `v820 install`: the package on a kept machine, with its install event.
struct InstallOptions {
  std::filesystem::path root;  // empty: V820_ROOT
};
int InstallCommand(const InstallOptions& options);

// `v820 logon`: the programs of the machine's Run key started, as at a sign-in.
struct LogonOptions {
  std::filesystem::path root;  // empty: V820_ROOT
};
int LogonCommand(const LogonOptions& options);

}  // namespace v820
