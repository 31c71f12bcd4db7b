/*
 * Finds a file by name in the running executable's own folder, whatever the working directory is.
 */
#include "winplat_testing/built_files.h"

#include <filesystem>

namespace winplat::testing {

std::string BuiltFile(const std::string& name) {
  static const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return (folder / name).string();
}

}  // namespace winplat::testing
