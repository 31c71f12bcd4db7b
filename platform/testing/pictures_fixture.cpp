#include "winplat_testing/pictures.h"

#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <system_error>

namespace winplat::testing {
namespace {

namespace fs = std::filesystem;

// The process's picture folder; a temporary one goes with the process that made it (not with a
// forked child that ends first).
class PictureFolder {
 public:
  ~PictureFolder() {
    if (temporary_ && owner_ == ::getpid()) {
      std::error_code ec;
      fs::remove_all(path_, ec);
    }
  }

  const fs::path& Path() {
    std::lock_guard lock(mutex_);
    if (!path_.empty()) return path_;
    const char* keep = std::getenv("V820_TEST_PICTURES");
    if (keep && *keep) {
      fs::create_directories(keep);
      path_ = keep;
    } else {
      std::string pattern = (fs::temp_directory_path() / "v820-pictures-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a picture folder");
      path_ = pattern;
      temporary_ = true;
      owner_ = ::getpid();
    }
    return path_;
  }

 private:
  std::mutex mutex_;
  fs::path path_;
  bool temporary_ = false;
  pid_t owner_ = 0;
};

PictureFolder folder;

}  // namespace

fs::path TestPicturePath(const std::string& fileName) { return folder.Path() / fileName; }

}  // namespace winplat::testing
