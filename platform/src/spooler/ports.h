// The spooler's ports and the port monitors that answer for them. Internal to winplat.
//
// One key=value file per port below MachineDir("spooler/ports"): its name, the name of the
// monitor that owns it, its description, its port type and what its monitor keeps of it
// (a TCP/IP port's address, a HID port's ids). A monitor registers its transceiver by its
// name; XcvDataW on ",XcvPort <name>" reaches the transceiver of the port's monitor.
#pragma once

#include <winplat/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::spooler {

struct PortEntry {
  std::u16string name;
  std::u16string monitor;
  std::u16string description;
  DWORD type = 0;                               // PORT_TYPE_*
  std::map<std::string, std::string> settings;  // the monitor's own, UTF-8
};

// Port names are matched without regard to case.
std::optional<PortEntry> LoadPort(std::u16string_view name);
void SavePort(const PortEntry& port);
void RemovePort(std::u16string_view name);
std::vector<PortEntry> ListPorts();  // by name

// Answers XcvDataW for one port: the status the caller receives (a Win32 error), with
// *needed the size of the whole answer.
using Transceiver =
    std::function<DWORD(const PortEntry& port, std::u16string_view dataName, const BYTE* input,
                        DWORD inputSize, BYTE* output, DWORD outputSize, DWORD* needed)>;
// Thread-safe; registering a monitor again replaces its transceiver.
void RegisterPortMonitor(std::u16string name, Transceiver transceiver);
Transceiver FindPortMonitor(std::u16string_view name);

}  // namespace winplat::spooler
