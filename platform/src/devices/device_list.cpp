/*
 * Keeps the device list as key=value text files and derives interface paths and registry keys from
 * their entries. Nothing is cached: ListDevices reads the folder on each call and FindDeviceByPath
 * searches its results, so a change made by another process shows at the next call.
 * WriteDeviceEntry and ReadEntry must agree on key names and number bases.
 */
#include "devices/device_list.h"

#include "core/machine.h"
#include "core/text.h"

#include <usbprint.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace winplat::devices {
namespace {

constexpr GUID kHidGuid = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr const char* kSuffix = ".device";

std::filesystem::path DeviceDir() {
  return MachineDir("devices");
}

const char* ClassName(DeviceClass c) {
  switch (c) {
    case DeviceClass::Hid:
      return "hid";
    case DeviceClass::UsbPrint:
      return "usbprint";
  }
  return "hid";
}

// Text without leading digits gives 0, and the cast keeps the low 16 bits: "0471" gives 0x0471.
uint16_t Hex16(const std::string& text) {
  return static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 16));
}

uint16_t Dec16(const std::string& text) {
  return static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// Starts from DeviceEntry's defaults, so a missing key keeps its default; unknown keys and lines
// without '=' are skipped, and the last of a repeated key wins. The name comes from the file name,
// not from the content.
std::optional<DeviceEntry> ReadEntry(const std::filesystem::path& file) {
  std::string text;
  if (!ReadFileNoLinks(file, &text)) return std::nullopt;
  std::istringstream in(text);
  DeviceEntry e;
  e.name = file.stem().string();
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the first '=' divides the line, so a socket path may contain more of them.
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // Any class value but "usbprint" is read as Hid.
    if (key == "class")
      e.device_class = value == "usbprint" ? DeviceClass::UsbPrint : DeviceClass::Hid;
    else if (key == "socket")
      e.socket = value;
    else if (key == "vendor")
      e.vendor_id = Hex16(value);
    else if (key == "product")
      e.product_id = Hex16(value);
    else if (key == "version")
      e.version = Hex16(value);
    else if (key == "input")
      e.input_length = Dec16(value);
    else if (key == "output")
      e.output_length = Dec16(value);
    else if (key == "feature")
      e.feature_length = Dec16(value);
    else if (key == "usage_page")
      e.usage_page = Hex16(value);
    else if (key == "usage")
      e.usage = Hex16(value);
    else if (key == "usage_min")
      e.usage_min = Dec16(value);
    else if (key == "usage_max")
      e.usage_max = Dec16(value);
    else if (key == "button_caps")
      e.button_caps = Dec16(value);
  }
  return e;
}

std::string GuidText(const GUID& g) {
  // The braces, 32 digits and 4 dashes make 38 characters, which with the ending NUL fit in 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// Folds ASCII letters only, whatever the locale; other characters must match exactly.
char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

}  // namespace

GUID InterfaceClassGuid(DeviceClass device_class) {
  switch (device_class) {
    case DeviceClass::Hid:
      return kHidGuid;
    case DeviceClass::UsbPrint:
      return GUID_DEVINTERFACE_USBPRINT;
  }
  return kHidGuid;
}

std::u16string InterfacePath(const DeviceEntry& entry) {
  char text[160];
  std::snprintf(text, sizeof text, "\\\\?\\%s#vid_%04x&pid_%04x#%s#%s",
                entry.device_class == DeviceClass::Hid ? "hid" : "usb", entry.vendor_id,
                entry.product_id, entry.name.c_str(),
                GuidText(InterfaceClassGuid(entry.device_class)).c_str());
  return ToUtf16(text);
}

std::u16string InterfaceClassKey(DeviceClass device_class) {
  return ToUtf16("SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\" +
                 GuidText(InterfaceClassGuid(device_class)));
}

std::u16string DeviceParametersKey(const DeviceEntry& entry) {
  std::u16string name = InterfacePath(entry);
  // A backslash separates registry keys, so the path must lose its own to serve as one key name:
  // \\?\hid#... becomes ##?#hid#...
  std::replace(name.begin(), name.end(), u'\\', u'#');
  return InterfaceClassKey(entry.device_class) + u"\\" + name + u"\\#\\Device Parameters";
}

std::vector<DeviceEntry> ListDevices(DeviceClass device_class) {
  std::vector<DeviceEntry> found;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty list instead of an exception.
  for (const auto& item : std::filesystem::directory_iterator(DeviceDir(), ec)) {
    if (item.path().extension() != kSuffix) continue;
    auto entry = ReadEntry(item.path());
    // A file that vanished after it was listed gives no entry and is passed over.
    if (entry && entry->device_class == device_class) found.push_back(std::move(*entry));
  }
  // Directory iteration has no set order; sorting makes the result repeatable.
  std::sort(found.begin(), found.end(),
            [](const DeviceEntry& a, const DeviceEntry& b) { return a.name < b.name; });
  return found;
}

std::optional<DeviceEntry> FindDeviceByPath(const std::u16string& path) {
  for (DeviceClass c : {DeviceClass::Hid, DeviceClass::UsbPrint})
    for (DeviceEntry& e : ListDevices(c)) {
      std::u16string own = InterfacePath(e);
      // This form of std::equal takes no end for path, so the sizes must be found equal first or
      // it could read past it.
      if (own.size() == path.size() &&
          std::equal(own.begin(), own.end(), path.begin(),
                     [](char16_t a, char16_t b) { return Lower(a) == Lower(b); }))
        return e;
    }
  return std::nullopt;
}

void WriteDeviceEntry(const DeviceEntry& e) {
  std::ostringstream out;
  char ids[96];
  // Ids and usages are written in hex because ReadEntry parses these keys in base 16; lengths,
  // usage bounds and button_caps are decimal on both sides.
  std::snprintf(ids, sizeof ids, "vendor=%04x\nproduct=%04x\nversion=%04x\n", e.vendor_id,
                e.product_id, e.version);
  out << "class=" << ClassName(e.device_class) << "\n"
      << "socket=" << e.socket << "\n"
      << ids << "input=" << e.input_length << "\n"
      << "output=" << e.output_length << "\n"
      << "feature=" << e.feature_length << "\n";
  char usage[64];
  std::snprintf(usage, sizeof usage, "usage_page=%04x\nusage=%04x\n", e.usage_page, e.usage);
  out << usage << "usage_min=" << e.usage_min << "\n"
      << "usage_max=" << e.usage_max << "\n"
      << "button_caps=" << e.button_caps << "\n";
  // The name is stored only as the file's stem, where ReadEntry takes it from. An existing entry
  // of that name is replaced.
  WriteFileNoLinks(DeviceDir() / (e.name + kSuffix), out.str());
}

void RemoveDeviceEntry(const std::string& name) {
  std::error_code ec;
  // Removing a name that is not listed does nothing.
  std::filesystem::remove(DeviceDir() / (name + kSuffix), ec);
}

}  // namespace winplat::devices
