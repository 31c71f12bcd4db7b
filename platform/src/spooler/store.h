// The spooler's records on the machine: one folder per printer and per job below
// MachineDir("spooler"), each with a small key=value file, so that every process of the
// machine sees the same printers and jobs. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace winplat::spooler {

struct PrinterEntry {
  std::u16string name;
  std::u16string port;
  std::u16string driver;
  std::u16string comment;
  std::u16string location;
  DWORD attributes = 0;
  DWORD status = 0;
  // A test's fault: WritePrinter fails once a job would grow past this many bytes.
  uint64_t failWriteAfter = UINT64_MAX;
};

struct JobEntry {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string user;
  std::u16string datatype;
  DWORD status = 0;             // JOB_STATUS_*
  std::u16string statusText;    // why it stopped, as pStatus shows it
  DWORD pagesPrinted = 0;       // pages spooled (TotalPages)
  // Pages the device printed, where it told; else a complete job counts its spooled pages.
  std::optional<DWORD> printed;
  uint64_t size = 0;
  bool complete = false;
  SYSTEMTIME submitted = {};
};

// Printer names are matched without regard to case.
std::filesystem::path PrinterDir(std::u16string_view name);
std::optional<PrinterEntry> LoadPrinter(std::u16string_view name);
void SavePrinter(const PrinterEntry& printer);
std::vector<PrinterEntry> ListPrinters();
// The printer's default DEVMODE as it was set (empty when none was).
std::vector<BYTE> ReadDefaultDevMode(const std::u16string& printer);
// The machine user's default DEVMODE of the printer (empty when none was set).
std::filesystem::path UserDevModePath(const std::u16string& printer);
std::vector<BYTE> ReadUserDevMode(const std::u16string& printer);
// What a job of this user starts from: the user's default, else the printer's.
std::vector<BYTE> EffectiveDevMode(const std::u16string& printer);

// Job ids are unique on the machine, across processes.
DWORD AllocateJobId();
std::filesystem::path JobDir(DWORD id);
std::filesystem::path JobDataPath(DWORD id);
// The DEVMODE the job was started with (empty when it had none).
std::filesystem::path JobDevModePath(DWORD id);
std::optional<JobEntry> LoadJob(DWORD id);
void SaveJob(const JobEntry& job);
std::vector<JobEntry> ListJobs(std::u16string_view printer);  // in id order

// A stored DEVMODE as it was written; empty when the file is missing or holds no whole record
// (shorter than its own size fields, dmSize and dmDriverExtra, say).
std::vector<BYTE> ReadDevModeFile(const std::filesystem::path& file);

// A key=value text file (UTF-8), written atomically.
std::map<std::string, std::string> ReadEntryFile(const std::filesystem::path& path);
bool WriteEntryFile(const std::filesystem::path& path, const std::map<std::string, std::string>& entries);

// A name made safe as one path component: case folded, bytes outside [a-z0-9._-] as %XX.
std::string EscapeName(std::u16string_view name);

}  // namespace winplat::spooler
