/*
 * Installs the driver's files into a directory tree that stands for the machine, and separately
 * registers the status monitor in the registry. The public installers pick files and target
 * folders; CopyInto reads each from beside the running program and hands its bytes to PutInPlace,
 * while the ini file goes there directly from a constant. Installers stop at the first failure
 * with the reason in `error`, and files already placed stay.
 */
#include "package.h"

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "command_output.h"
#include "status_monitor_services.h"
#include "unique_handle.h"
#include "utility_services.h"

namespace fs = std::filesystem;

namespace v820 {
namespace {

constexpr const char* kPrintFiles[] = {"TLV820.dll", "TLV820FM.dll", "TLV820CL.dll",
                                       "TLV820CMS.dat", "pn820cl.dll"};
constexpr const char* kUiFiles[] = {"TLV820UI.dll", "TLV820RC.dll"};
// The system directory as programs on the machine name it; SystemDirectory gives the same folder
// as a host path under `root`. The two must stay in step, since the Run value points at a file
// installed through the other.
constexpr char16_t kSystemDirectory[] = u"C:\\Windows\\System32\\";
constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The driver's version, read by the plug-in's version dialog.
constexpr char kDriverIni[] = "[pVersion]\r\nDriverVer=1.0.0.0\r\n";

// Follows the link to the running executable, so the current directory doesn't matter. This
// overload of read_symlink throws on failure.
fs::path Deliverables() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path SystemDirectory(const fs::path& root) { return root / "c/Windows/System32"; }
fs::path DriverFolder(const fs::path& root) {
  return SystemDirectory(root) / "spool/drivers/x64/3";
}

std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty string; nullopt is kept for a file that can't be opened or read.
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A result of zero counts as failure too, otherwise the loop might never end. A short write
    // continues with the rest: 4 of 10 bytes written leaves 6.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The file `to` holds `bytes` afterwards, and no byte of a file that was there is written
// over: a program running from it, or a library another process has mapped, keeps its own.
// The same bytes are left as they are; others go to a new file beside it, renamed over it.
bool PutInPlace(const fs::path& to, std::string_view bytes, fs::perms perms, std::string& error) {
  auto failed = [&](const std::string& reason) {
    error = "cannot install " + to.string() + ": " + reason;
    return false;
  };
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (ec) return failed(ec.message());
  if (fs::is_regular_file(to, ec)) {
    const std::optional<std::string> there = ReadWhole(to);
    // `perms` is not applied on this path, so a file with equal bytes keeps the mode it has.
    if (there && *there == bytes) return true;
  }
  // The new file must be in the target's own folder, because rename can't cross file systems. For
  // TLV820.dll the template is ".TLV820.dll.new-XXXXXX"; mkostemp replaces the X's inside `next`,
  // which then holds the real name.
  std::string next = (to.parent_path() / ("." + to.filename().string() + ".new-XXXXXX")).string();
  const int fd = ::mkostemp(next.data(), O_CLOEXEC);
  if (fd < 0) return failed(std::strerror(errno));
  const bool written =
      WriteAll(fd, bytes) && ::fchmod(fd, static_cast<mode_t>(perms & fs::perms::mask)) == 0;
  // Saved before close, which may overwrite errno.
  const int writeError = errno;
  // close comes first in the condition so that the descriptor is released even after a failed
  // write. Its own failure counts as well, as it can report a late write error.
  if (::close(fd) != 0 || !written) {
    ::unlink(next.c_str());
    return failed(std::strerror(written ? errno : writeError));
  }
  if (::rename(next.c_str(), to.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(next.c_str());
    return failed(std::strerror(renameError));
  }
  return true;
}

bool CopyInto(const fs::path& folder, const std::string& file, std::string& error) {
  const fs::path from = Deliverables() / file;
  std::error_code ec;
  const fs::perms perms = fs::status(from, ec).permissions();
  const std::optional<std::string> bytes = ReadWhole(from);
  if (ec || !bytes) {
    error = "cannot install " + (folder / file).string() + ": the build's " + from.string() +
            " cannot be read";
    return false;
  }
  return PutInPlace(folder / file, *bytes, perms, error);
}

}  // namespace

bool InstallStatusTexts(const fs::path& root, std::string& error) {
  return CopyInto(SystemDirectory(root), Utf8(kStatusTextFile), error);
}

bool InstallUtility(const fs::path& root, std::string& error) {
  return CopyInto(DriverFolder(root), Utf8(kUtilityProgram), error) &&
         InstallStatusTexts(root, error);
}

bool InstallForPrinting(const fs::path& root, std::string& error) {
  for (const char* file : kPrintFiles)
    if (!CopyInto(DriverFolder(root), file, error)) return false;
  return CopyInto(SystemDirectory(root), Utf8(kStatusMonitorProgram), error) &&
         InstallStatusTexts(root, error);
}

bool InstallPackage(const fs::path& root, std::string& error) {
  if (!InstallForPrinting(root, error)) return false;
  for (const char* file : kUiFiles)
    if (!CopyInto(DriverFolder(root), file, error)) return false;
  if (!CopyInto(DriverFolder(root), Utf8(kUtilityProgram), error)) return false;
  if (!CopyInto(SystemDirectory(root), "COMPSTUI.DLL", error)) return false;
  using fs::perms;
  return PutInPlace(DriverFolder(root) / "TLV820.ini", kDriverIni,
                    perms::owner_read | perms::owner_write, error);
}

bool RegisterStatusMonitor(std::string& error) {
  UniqueRegistryKey key;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, kRunKey, key.Put()) != ERROR_SUCCESS) {
    error = "cannot write the Run key";
    return false;
  }
  const std::u16string value = kSystemDirectory + std::u16string(kStatusMonitorProgram);
  // The size is in bytes and includes the terminating null: the 20 characters of the directory
  // plus an 11-character program name give (31 + 1) * 2 = 64.
  const LSTATUS written = RegSetValueExW(key.Get(), kStatusMonitorRunValue, 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  if (written != ERROR_SUCCESS)
    error = "cannot write the Run value \"" + Utf8(kStatusMonitorRunValue) + "\"";
  return written == ERROR_SUCCESS;
}

}  // namespace v820
