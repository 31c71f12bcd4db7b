/*
 * Turns the settings text into a NetSettings value and back. Reading starts from the defaults and
 * lets each recognised line replace one field, so a missing file or an absent key leaves that
 * field as it was. Writing produces the same keys through FormatIpv4, whose output ParseIpv4
 * accepts. Nothing is cached: each read goes to the file again.
 */
#include "net/net_settings.h"

#include "core/machine.h"

#include <sstream>

namespace winplat::net {

std::filesystem::path NetSettingsPath() { return MachineDir("net") / "settings"; }

bool ParseIpv4(const std::string& text, uint32_t* address) {
  uint32_t value = 0;
  int parts = 0;
  size_t i = 0;
  while (parts < 4) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    uint32_t octet = 0;
    size_t digits = 0;
    // At most four digits are taken, so octet stays at or below 9999 and cannot wrap before the
    // check against 255.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      octet = octet * 10 + static_cast<uint32_t>(text[i] - '0');
      ++i;
      ++digits;
    }
    if (octet > 255) return false;
    value = (value << 8) | octet;
    if (++parts < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  *address = value;
  return true;
}

std::string FormatIpv4(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

NetSettings ReadNetSettings() {
  NetSettings settings;
  // Missing, unreadable or reached through a link: the defaults.
  std::string text;
  if (!ReadFileNoLinks(NetSettingsPath(), &text)) return settings;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The split is at the first '=', so a value may itself contain '='.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    uint32_t address = 0;
    if (key == "host") {
      settings.host_name = value;
    } else if (key == "broadcast") {
      settings.broadcast_address = ParseIpv4(value, &address) ? address : 0;
    } else if (key == "local" || key == "silent") {
      std::vector<uint32_t>& addresses =
          key == "local" ? settings.local_addresses : settings.silent_hosts;
      // A listed value replaces the default instead of adding to it: "local=" leaves no address at
      // all, not even 127.0.0.1. Items that do not parse are skipped, and of repeated lines the
      // last one counts.
      addresses.clear();
      std::istringstream list(value);
      std::string item;
      while (std::getline(list, item, ','))
        if (ParseIpv4(item, &address)) addresses.push_back(address);
    }
  }
  return settings;
}

bool WriteNetSettings(const NetSettings& settings) {
  std::ostringstream out;
  out << "host=" << settings.host_name << "\n";
  auto list = [&out](const char* key, const std::vector<uint32_t>& addresses) {
    out << key << "=";
    for (size_t i = 0; i < addresses.size(); ++i) out << (i ? "," : "") << FormatIpv4(addresses[i]);
    out << "\n";
  };
  list("local", settings.local_addresses);
  list("silent", settings.silent_hosts);
  // Zero is left out because the absent key reads back as zero.
  if (settings.broadcast_address)
    out << "broadcast=" << FormatIpv4(settings.broadcast_address) << "\n";
  return WriteFileNoLinks(NetSettingsPath(), out.str());
}

}  // namespace winplat::net
