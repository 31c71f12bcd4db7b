#include "picture_folder.h"

#include <unistd.h>

#include <cstdio>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

namespace v820 {

bool MakePictureFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    error = folder.string() + " is a file: the pictures need a folder there";
    return false;
  }
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the pictures' folder " + folder.string() + ": " + ec.message();
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write into the pictures' folder " + folder.string();
    return false;
  }
  return true;
}

bool IsCardPicture(const std::string& name) {
  static const std::regex kName(
      "card[1-9][0-9]*-(front|back)-([A-Za-z0-9]+-as-received|preview)\\.png");
  return std::regex_match(name, kName);
}

bool IsUtilityPicture(const std::string& name) {
  static const std::regex kName("utility-[1-9][0-9]*(-[a-z0-9]+)+\\.png");
  return std::regex_match(name, kName);
}

bool IsStatusPicture(const std::string& name) {
  static const std::regex kName("status-[1-9][0-9]*-(ready|warning|error|cancel-job)\\.png");
  return std::regex_match(name, kName);
}

bool ClearEarlierPictures(const fs::path& folder, const PictureNames& ours, const fs::path& keep,
                          std::string& error) {
  std::error_code ec;
  std::vector<fs::path> earlier;
  for (fs::directory_iterator at(folder, ec), end; !ec && at != end; at.increment(ec)) {
    std::error_code ignored;
    if (!at->is_regular_file(ignored) || !ours(at->path().filename().string())) continue;
    if (!keep.empty() && fs::equivalent(at->path(), keep, ignored)) continue;
    earlier.push_back(at->path());
  }
  if (ec) {
    error = "cannot read the pictures' folder " + folder.string() + ": " + ec.message();
    return false;
  }
  for (const fs::path& file : earlier) {
    if (!fs::remove(file, ec) && ec) {
      error = "cannot remove the earlier picture " + file.string() + ": " + ec.message();
      return false;
    }
  }
  if (!earlier.empty())
    std::printf("v820: removed %zu picture%s of an earlier run from %s\n", earlier.size(),
                earlier.size() == 1 ? "" : "s", folder.c_str());
  return true;
}

}  // namespace v820
