// The resource table of a Windows module (PE32 or PE32+), read from the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescompare {

// A resource's type or name: an id, or a name as the table stores it (upper case).
struct ResourceKey {
  bool isId = true;
  uint16_t id = 0;
  std::u16string name;
};

struct ModuleResource {
  ResourceKey type;
  ResourceKey name;
  uint16_t language = 0;
  std::vector<uint8_t> data;
};

// Throws std::runtime_error when the bytes are no module or its table leaves the file.
std::vector<ModuleResource> ReadModuleResources(const std::vector<uint8_t>& image);

}  // namespace rescompare
