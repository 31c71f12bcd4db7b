/*
 * Keeps printers and jobs as small text files, with no copy held in memory: each load reads the
 * disk again. A printer's name passes through EscapeName to become its folder, while a job's
 * folder is its number, so AllocateJobId has to supply the id before SaveJob can store the job.
 * Saving turns the fields into UTF-8 text and replaces the whole file through WriteEntryFile;
 * loading reverses this through ReadEntryFile, with defaults for absent keys. The listing
 * functions walk the folders and load what they find through the same single-record loaders.
 */
#include "spooler/store.h"

#include <winplat/devmode.h>

#include "core/machine.h"
#include "core/text.h"
#include "strings/case_fold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace winplat::spooler {
namespace {

namespace fs = std::filesystem;

// An absent key and a key with an empty value both give an empty string; LoadJob has to ask the
// map itself where the difference matters.
std::string Get(const std::map<std::string, std::string>& e, const char* key) {
  auto it = e.find(key);
  return it == e.end() ? std::string() : it->second;
}

// The fallback covers an absent or empty value only. Text that is no number gives 0, and "12abc"
// gives 12.
uint64_t GetNumber(const std::map<std::string, std::string>& e, const char* key, uint64_t fallback) {
  std::string v = Get(e, key);
  if (v.empty()) return fallback;
  return std::strtoull(v.c_str(), nullptr, 10);
}

// The day of the week stands before the day of the month, as in SYSTEMTIME. ParseTime reads the
// same eight numbers in the same order, so the two must change together.
std::string FormatTime(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%u %u %u %u %u %u %u %u", t.wYear, t.wMonth, t.wDayOfWeek,
                t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

SYSTEMTIME ParseTime(const std::string& text) {
  SYSTEMTIME t = {};
  unsigned v[8] = {};
  // Unless all eight numbers are read, the time stays all zero instead of being partly filled.
  if (std::sscanf(text.c_str(), "%u %u %u %u %u %u %u %u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                  &v[6], &v[7]) == 8) {
    WORD* fields[] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds};
    for (int i = 0; i < 8; ++i) *fields[i] = static_cast<WORD>(v[i]);
  }
  return t;
}

}  // namespace

// "My Printer" becomes "my%20printer". A percent sign is itself escaped, as "%25", so two names
// that differ after folding do not end up with the same result. ListJobs relies on this to compare
// printer names by their escaped form.
std::string EscapeName(std::u16string_view name) {
  std::u16string folded(name);
  // FoldLower knows ASCII, Latin-1 and U+0178 only, so names in Greek or Cyrillic that differ in
  // case stay different.
  for (char16_t& c : folded) c = FoldLower(c);
  std::string out;
  // The bytes must be unsigned: a negative char would be widened to eight hex digits and cut off
  // in the four-character buffer. An e with an acute accent gives "%C3%A9".
  for (unsigned char b : ToUtf8(folded)) {
    if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' || b == '_' || b == '-') {
      out += static_cast<char>(b);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    }
  }
  // "." and ".." are not names of a folder of ours.
  if (out == "." || out == "..") out = out == "." ? "%2E" : "%2E%2E";
  return out;
}

std::vector<BYTE> ReadDevModeFile(const fs::path& file) {
  std::string bytes;
  if (!ReadFileNoLinks(file, &bytes)) return {};
  // A reader of the record trusts its size fields; the fields themselves must be there.
  constexpr size_t kSizeFields = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
  // The file must reach past both size fields before they are copied out. Only that much of head
  // is filled, so no later field of it may be read here.
  if (bytes.size() < kSizeFields) return {};
  DEVMODEW head;
  std::memcpy(&head, bytes.data(), kSizeFields);
  // The sizes may not claim more than the file holds: 220 plus 100 needs 320 bytes, and a file of
  // 300 counts as empty. A longer file is accepted and returned whole.
  if (head.dmSize < kSizeFields || size_t(head.dmSize) + head.dmDriverExtra > bytes.size())
    return {};
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

std::map<std::string, std::string> ReadEntryFile(const fs::path& path) {
  std::map<std::string, std::string> entries;
  std::string text;
  if (!ReadFileNoLinks(path, &text)) return entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The first "=" ends the key, so "Comment=a=b" keeps the value "a=b". Lines without one are
    // skipped, and the last of several equal keys wins.
    size_t eq = line.find('=');
    if (eq != std::string::npos) entries[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return entries;
}

bool WriteEntryFile(const fs::path& path, const std::map<std::string, std::string>& entries) {
  fs::path temp = path;
  // Process and thread id in the name keep concurrent writers of one entry from sharing a
  // temporary file. It lies in the target's folder, so the rename stays on one file system and
  // readers meet either the old text or the new.
  temp += ".new." + std::to_string(::getpid()) + "." + std::to_string(::gettid());
  {
    std::string out;
    for (const auto& [key, value] : entries) {
      // A value never spans lines: that would forge the next key.
      std::string clean = value;
      for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';
      out += key + '=' + clean + '\n';
    }
    if (!WriteFileNoLinks(temp, out)) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

fs::path PrinterDir(std::u16string_view name) { return MachineDir("spooler/printers") / EscapeName(name); }

std::optional<PrinterEntry> LoadPrinter(std::u16string_view name) {
  // A name too long for the store's file names names no printer.
  fs::path file = PrinterDir(name) / "printer.ini";
  std::error_code ec;
  // The error_code form of exists matters: an overlong name then counts as absent instead of
  // throwing. An empty name would otherwise point at the folder that holds the printers.
  if (name.empty() || !fs::exists(file, ec)) return std::nullopt;
  auto e = ReadEntryFile(file);
  PrinterEntry p;
  p.name = ToUtf16(Get(e, "Name"));
  p.port = ToUtf16(Get(e, "Port"));
  p.driver = ToUtf16(Get(e, "Driver"));
  p.comment = ToUtf16(Get(e, "Comment"));
  p.location = ToUtf16(Get(e, "Location"));
  p.attributes = static_cast<DWORD>(GetNumber(e, "Attributes", 0));
  p.status = static_cast<DWORD>(GetNumber(e, "Status", 0));
  p.failWriteAfter = GetNumber(e, "FailWriteAfter", UINT64_MAX);
  return p;
}

// Replaces the whole record, so to change one field, load the entry, alter it and save it again;
// keys not listed here are dropped.
void SavePrinter(const PrinterEntry& p) {
  fs::path dir = PrinterDir(p.name);
  fs::create_directories(dir);
  WriteEntryFile(dir / "printer.ini", {{"Name", ToUtf8(p.name)},
                                        {"Port", ToUtf8(p.port)},
                                        {"Driver", ToUtf8(p.driver)},
                                        {"Comment", ToUtf8(p.comment)},
                                        {"Location", ToUtf8(p.location)},
                                        {"Attributes", std::to_string(p.attributes)},
                                        {"Status", std::to_string(p.status)},
                                        {"FailWriteAfter", std::to_string(p.failWriteAfter)}});
}

std::vector<PrinterEntry> ListPrinters() {
  std::vector<PrinterEntry> printers;
  std::error_code ec;
  for (const auto& dir : fs::directory_iterator(MachineDir("spooler/printers"), ec)) {
    auto e = ReadEntryFile(dir.path() / "printer.ini");
    // The folder name is escaped, so the real name comes from the record and is then looked up in
    // the normal way. A folder without a readable name is skipped. The order is that of the
    // directory, which is unspecified.
    if (auto p = LoadPrinter(ToUtf16(Get(e, "Name")))) printers.push_back(*p);
  }
  return printers;
}

// Reads the next id and stores its successor under one exclusive lock, since two processes could
// otherwise read the same number. A file holding "7" returns 7 and then holds "8"; a new or empty
// file returns 1. A result of 0 means failure and is no job's id.
DWORD AllocateJobId() {
  fs::path counter = MachineDir("spooler") / "next_job_id";
  int fd = OpenNoLinks(counter, O_RDWR | O_CREAT, 0600);
  if (fd < 0) return 0;
  ::flock(fd, LOCK_EX);
  char text[32] = {};
  // Reads one byte less than the zeroed buffer holds, so the text stays terminated for strtoul.
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  DWORD id = n > 0 ? static_cast<DWORD>(std::strtoul(text, nullptr, 10)) : 0;
  if (id == 0) id = 1;
  std::string next = std::to_string(id + 1);
  // If the successor cannot be recorded, the id is given up too, because the next caller would
  // receive it again.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, next.data(), next.size(), 0) < 0) id = 0;
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return id;
}

fs::path JobDir(DWORD id) { return MachineDir("spooler/jobs") / std::to_string(id); }
fs::path JobDataPath(DWORD id) { return JobDir(id) / "data.spl"; }
fs::path JobDevModePath(DWORD id) { return JobDir(id) / "devmode.bin"; }

std::optional<JobEntry> LoadJob(DWORD id) {
  fs::path file = JobDir(id) / "job.ini";
  if (!fs::exists(file)) return std::nullopt;
  auto e = ReadEntryFile(file);
  JobEntry j;
  j.id = id;
  j.printer = ToUtf16(Get(e, "Printer"));
  j.document = ToUtf16(Get(e, "Document"));
  j.user = ToUtf16(Get(e, "User"));
  j.datatype = ToUtf16(Get(e, "Datatype"));
  j.status = static_cast<DWORD>(GetNumber(e, "Status", 0));
  j.statusText = ToUtf16(Get(e, "StatusText"));
  j.pagesPrinted = static_cast<DWORD>(GetNumber(e, "Pages", 0));
  // Set only when the key exists, so a device that reported 0 pages differs from one that reported
  // nothing. SaveJob leaves the key out in the second case.
  if (e.count("Printed")) j.printed = static_cast<DWORD>(GetNumber(e, "Printed", 0));
  j.complete = GetNumber(e, "Complete", 0) != 0;
  j.submitted = ParseTime(Get(e, "Submitted"));
  std::error_code ec;
  // The size is measured from the spooled data at each load and is not part of the record; missing
  // data counts as 0.
  auto size = fs::file_size(JobDataPath(id), ec);
  j.size = ec ? 0 : size;
  return j;
}

void SaveJob(const JobEntry& j) {
  // Made one component at a time, following no link.
  const fs::path dir = MachineDir(fs::path("spooler/jobs") / std::to_string(j.id));
  std::map<std::string, std::string> entries = {{"Printer", ToUtf8(j.printer)},
                                                 {"Document", ToUtf8(j.document)},
                                                 {"User", ToUtf8(j.user)},
                                                 {"Datatype", ToUtf8(j.datatype)},
                                                 {"Status", std::to_string(j.status)},
                                                 {"StatusText", ToUtf8(j.statusText)},
                                                 {"Pages", std::to_string(j.pagesPrinted)},
                                                 {"Complete", j.complete ? "1" : "0"},
                                                 {"Submitted", FormatTime(j.submitted)}};
  if (j.printed) entries["Printed"] = std::to_string(*j.printed);
  WriteEntryFile(dir / "job.ini", entries);
}

std::vector<JobEntry> ListJobs(std::u16string_view printer) {
  std::vector<DWORD> ids;
  std::error_code ec;
  for (const auto& dir : fs::directory_iterator(MachineDir("spooler/jobs"), ec)) {
    // Folder names that are not numbers convert to 0 and are left out.
    DWORD id = static_cast<DWORD>(std::strtoul(dir.path().filename().c_str(), nullptr, 10));
    if (id) ids.push_back(id);
  }
  // Sorted as numbers, since directory order is unspecified and as text "10" would come before
  // "9".
  std::sort(ids.begin(), ids.end());
  std::vector<JobEntry> jobs;
  std::string want = EscapeName(printer);
  for (DWORD id : ids)
    if (auto j = LoadJob(id); j && EscapeName(j->printer) == want) jobs.push_back(*j);
  return jobs;
}

}  // namespace winplat::spooler
