// The spooler's ports on the machine and EnumPortsW.
#include <winspool.h>

#include "core/machine.h"
#include "core/text.h"
#include "spooler/ports.h"
#include "spooler/store.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>

namespace winplat::spooler {
namespace {

// Stores the machine's ports as one file each and keeps a table of port monitors in memory.
// SavePort and ReadPort are mirror images over the same keys, and both LoadPort and ListPorts read
// through ReadPort. The two stores meet only by name: a port carries its monitor's name, which
// FindPortMonitor looks up in the table. The mutex guards that table, not the files. EnumPortsW
// packs the result of ListPorts into the caller's buffer.
constexpr const char* kSuffix = ".port";
// Keeps a monitor's settings apart from the port's own keys: a setting called "type" is filed as
// "setting.type" and cannot overwrite the port type.
constexpr const char* kSettingPrefix = "setting.";

std::filesystem::path PortPath(std::u16string_view name) {
  return MachineDir("spooler/ports") / (EscapeName(name) + kSuffix);
}

// A file that yields no name counts as no port; other missing keys become empty text.
std::optional<PortEntry> ReadPort(const std::filesystem::path& path) {
  std::map<std::string, std::string> e = ReadEntryFile(path);
  if (!e.count("name")) return std::nullopt;
  PortEntry port;
  port.name = ToUtf16(e["name"]);
  port.monitor = ToUtf16(e["monitor"]);
  port.description = ToUtf16(e["description"]);
  // A missing type is empty text here, which strtoul turns into 0.
  port.type = static_cast<DWORD>(std::strtoul(e["type"].c_str(), nullptr, 10));
  const std::string prefix = kSettingPrefix;
  // Takes the prefix off again, so "setting.address" comes back as "address"; keys without it are
  // skipped.
  for (const auto& [key, value] : e)
    if (key.starts_with(prefix)) port.settings[key.substr(prefix.size())] = value;
  return port;
}

// Hold the mutex for every access to the map.
struct Monitors {
  std::mutex mutex;
  std::map<std::u16string, Transceiver> transceivers;
};

// Created on first use, so it does not matter which file's initializers run first, and never
// deleted, so it stays usable while other statics are destroyed at exit.
Monitors& TheMonitors() {
  static Monitors* monitors = new Monitors;  // monitors register from static initializers
  return *monitors;
}

}  // namespace

std::optional<PortEntry> LoadPort(std::u16string_view name) {
  return ReadPort(PortPath(name));
}

// The file follows from the name, so a port whose name escapes alike goes to the same file.
void SavePort(const PortEntry& port) {
  std::map<std::string, std::string> e = {{"name", ToUtf8(port.name)},
                                          {"monitor", ToUtf8(port.monitor)},
                                          {"description", ToUtf8(port.description)},
                                          {"type", std::to_string(port.type)}};
  for (const auto& [key, value] : port.settings) e[kSettingPrefix + key] = value;
  WriteEntryFile(PortPath(port.name), e);
}

// Removing a port that does not exist is no error, and a failure is not thrown.
void RemovePort(std::u16string_view name) {
  std::error_code ec;
  std::filesystem::remove(PortPath(name), ec);
}

std::vector<PortEntry> ListPorts() {
  std::vector<PortEntry> ports;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(MachineDir("spooler/ports"), ec))
    if (item.path().extension() == kSuffix)
      if (auto port = ReadPort(item.path())) ports.push_back(std::move(*port));
  // Gives callers a stable order, as the directory's own is unspecified.
  std::sort(ports.begin(), ports.end(),
            [](const PortEntry& a, const PortEntry& b) { return a.name < b.name; });
  return ports;
}

void RegisterPortMonitor(std::u16string name, Transceiver transceiver) {
  Monitors& monitors = TheMonitors();
  std::lock_guard lock(monitors.mutex);
  monitors.transceivers[std::move(name)] = std::move(transceiver);
}

// Returns a copy, so the caller runs the transceiver after the lock is released and a new
// registration cannot pull it away. For an unknown name the copy is empty and must not be called.
Transceiver FindPortMonitor(std::u16string_view name) {
  Monitors& monitors = TheMonitors();
  std::lock_guard lock(monitors.mutex);
  auto it = monitors.transceivers.find(std::u16string(name));
  return it == monitors.transceivers.end() ? nullptr : it->second;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

// Callers ask for the size first and then pass a buffer; both count pointers are required and are
// zeroed before the other checks.
BOOL EnumPortsW(LPWSTR name, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed,
                LPDWORD returned) {
  if (!needed || !returned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  *returned = 0;
  // Only this machine's ports are known.
  if (name && *name) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const std::vector<PortEntry> list = ListPorts();
  const size_t record = level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  size_t total = record * list.size();
  auto textSize = [](const std::u16string& text) { return (text.size() + 1) * sizeof(WCHAR); };
  // At level 1 with 8-byte pointers, a single port "USB001" needs 8 for the record and 14 for the
  // text, 22 bytes.
  for (const PortEntry& p : list)
    total += textSize(p.name) + (level == 2 ? textSize(p.monitor) + textSize(p.description) : 0);
  *needed = static_cast<DWORD>(total);
  // With no ports the total is 0, and even a null buffer succeeds with nothing returned.
  if (total && (!ports || size < total)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The records first, then their texts.
  BYTE* text = ports + record * list.size();
  // Appends a text behind the earlier ones and returns its address inside the caller's buffer, so
  // the records stay valid only as long as that buffer.
  auto put = [&text](const std::u16string& value) {
    auto* at = reinterpret_cast<LPWSTR>(text);
    std::memcpy(text, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
    text += (value.size() + 1) * sizeof(WCHAR);
    return at;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    const PortEntry& p = list[i];
    if (level == 1) {
      PORT_INFO_1W info{};
      info.pName = put(p.name);
      // Copied bytewise because the buffer may not be aligned for the structure.
      std::memcpy(ports + i * record, &info, sizeof info);
    } else {
      PORT_INFO_2W info{};
      info.pPortName = put(p.name);
      info.pMonitorName = put(p.monitor);
      info.pDescription = put(p.description);
      info.fPortType = p.type;
      std::memcpy(ports + i * record, &info, sizeof info);
    }
  }
  *returned = static_cast<DWORD>(list.size());
  return TRUE;
}
