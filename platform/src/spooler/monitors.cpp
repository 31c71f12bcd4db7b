// The machine's port monitors: AddMonitorW and EnumMonitorsW. One key=value file per added
// monitor below MachineDir("spooler/monitors").
#include <winspool.h>

#include "core/machine.h"
#include "core/text.h"
#include "spooler/store.h"
#include "strings/case_fold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace winplat::spooler;

// Adds port monitors to the machine's store and lists them together with three fixed ones.
// AddMonitorW checks its arguments, then holds a lock file while it looks for the name and writes
// the entry, so two processes cannot both find the same name free. EnumMonitorsW takes no lock: it
// reads the list through the same ListMonitors, works out the size and packs records and texts
// into the caller's buffer. Names are compared and filed in escaped form throughout.
constexpr char16_t kEnvironment[] = u"Windows x64";

// Holds what the level 2 record needs; level 1 uses the name alone.
struct Monitor {
  std::u16string name;
  std::u16string environment;
  std::u16string dll;
};

// These have no files. As ListMonitors includes them, AddMonitorW finds their names taken too.
const Monitor kBuiltIn[] = {{u"Local Port", kEnvironment, u"localspl.dll"},
                            {u"Standard TCP/IP Port", kEnvironment, u"tcpmon.dll"},
                            {u"USB Monitor", kEnvironment, u"usbmon.dll"}};

// Two names are equal here exactly when MonitorPath would give them the same file.
bool SameEscapedName(std::u16string_view a, std::u16string_view b) {
  return EscapeName(a) == EscapeName(b);
}

// Null and empty both stand for the machine's own environment.
bool IsMachineEnvironment(const WCHAR* environment) {
  return !environment || !*environment || SameEscapedName(environment, kEnvironment);
}

std::filesystem::path MonitorPath(std::u16string_view name) {
  return winplat::MachineDir("spooler/monitors") / (EscapeName(name) + ".monitor");
}

// The built-in monitors, then the added ones by name.
std::vector<Monitor> ListMonitors() {
  std::vector<Monitor> added;
  // If the directory cannot be opened, the iterator equals the end and the loop is skipped, which
  // leaves the built-in monitors as the whole list.
  std::error_code ec;
  for (const auto& item :
       std::filesystem::directory_iterator(winplat::MachineDir("spooler/monitors"), ec)) {
    if (item.path().extension() != ".monitor") continue;
    auto e = ReadEntryFile(item.path());
    // A file without a name is no monitor; a missing environment or dll merely becomes empty text.
    if (!e.count("name")) continue;
    added.push_back({winplat::ToUtf16(e["name"]), winplat::ToUtf16(e["environment"]),
                     winplat::ToUtf16(e["dll"])});
  }
  // Directory order is unspecified, so the added ones are sorted for a stable listing. The
  // built-in ones join afterwards and keep their table order in front.
  std::sort(added.begin(), added.end(),
            [](const Monitor& a, const Monitor& b) { return a.name < b.name; });
  std::vector<Monitor> all(std::begin(kBuiltIn), std::end(kBuiltIn));
  all.insert(all.end(), added.begin(), added.end());
  return all;
}

}  // namespace

BOOL AddMonitorW(LPWSTR name, DWORD level, LPBYTE monitor) {
  if (name && *name) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(monitor);
  // Tests each pointer before the text behind it; neither the name nor the DLL may be empty.
  if (!info || !info->pName || !*info->pName || !info->pDLLName || !*info->pDLLName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsMachineEnvironment(info->pEnvironment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  // One process at a time decides whether the name is taken.
  const int lock = winplat::OpenNoLinks(winplat::MachineDir("spooler") / "monitors.lock",
                                        O_RDWR | O_CREAT, 0600);
  // Without the lock the name check would prove nothing, so nothing is written.
  if (lock < 0) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  ::flock(lock, LOCK_EX);
  // The lock covers both the listing and the write. The outcome is kept in two flags so that one
  // unlock and close serves every case before an error is reported.
  bool taken = false;
  for (const Monitor& m : ListMonitors()) taken = taken || SameEscapedName(m.name, info->pName);
  bool written = false;
  // The environment is stored in the constant's own spelling, whatever accepted form the caller
  // passed.
  if (!taken)
    written =
        WriteEntryFile(MonitorPath(info->pName), {{"name", winplat::ToUtf8(info->pName)},
                                                  {"environment", winplat::ToUtf8(kEnvironment)},
                                                  {"dll", winplat::ToUtf8(info->pDLLName)}});
  ::flock(lock, LOCK_UN);
  ::close(lock);
  if (taken) {
    SetLastError(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    return FALSE;
  }
  if (!written) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

// Meant to be called twice: first to learn the size from *needed, then with a buffer that large.
// The list is read anew each time, so the size can change in between.
BOOL EnumMonitorsW(LPWSTR name, DWORD level, LPBYTE monitors, DWORD size, LPDWORD needed,
                   LPDWORD returned) {
  if (!needed || !returned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  *returned = 0;
  if (name && *name) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const std::vector<Monitor> list = ListMonitors();
  const size_t record = level == 1 ? sizeof(MONITOR_INFO_1W) : sizeof(MONITOR_INFO_2W);
  // Bytes with the terminator: "USB Monitor" has 11 characters and takes 24.
  auto textSize = [](const std::u16string& text) { return (text.size() + 1) * sizeof(WCHAR); };
  size_t total = record * list.size();
  // With only the built-in monitors and 8-byte pointers, level 1 needs 3 * 8 for the records and
  // 22 + 42 + 24 for the names, 112 bytes in all.
  for (const Monitor& m : list)
    total += textSize(m.name) + (level == 2 ? textSize(m.environment) + textSize(m.dll) : 0);
  *needed = static_cast<DWORD>(total);
  // The list is never empty, so a null buffer always ends here, with *needed already set.
  if (!monitors || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The records first, then their texts.
  BYTE* text = monitors + record * list.size();
  // Copies one text with its terminator, moves the cursor past it and returns where the copy
  // starts, for the record to point at.
  auto put = [&text](const std::u16string& value) {
    auto* at = reinterpret_cast<LPWSTR>(text);
    std::memcpy(text, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
    text += (value.size() + 1) * sizeof(WCHAR);
    return at;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    const Monitor& m = list[i];
    if (level == 1) {
      MONITOR_INFO_1W info{put(m.name)};
      // The record is built in a local and copied bytewise, since the caller's byte buffer need
      // not be aligned for it.
      std::memcpy(monitors + i * record, &info, sizeof info);
    } else {
      MONITOR_INFO_2W info{};
      info.pName = put(m.name);
      info.pEnvironment = put(m.environment);
      info.pDLLName = put(m.dll);
      std::memcpy(monitors + i * record, &info, sizeof info);
    }
  }
  *returned = static_cast<DWORD>(list.size());
  return TRUE;
}
