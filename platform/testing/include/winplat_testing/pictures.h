// Where a test saves the pictures it makes (windows, pages, cards as PNG).
#pragma once

#include <filesystem>
#include <string>

namespace winplat::testing {

// `fileName` in the folder that V820_TEST_PICTURES names (made when missing, and kept), else in
// a temporary folder of this test process, which is removed when the process ends.
std::filesystem::path TestPicturePath(const std::string& fileName);

}  // namespace winplat::testing
