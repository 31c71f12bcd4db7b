/*
 * Lays out drive C: on the host and names the user's folders on it. The user's folders are built
 * as Windows paths from the host account name, and DriveC turns them into host paths before
 * creating them. It remembers the last drive path it laid out, under a mutex, and does the work
 * again when the machine root changes.
 */
#include "files/system_folders.h"

#include "core/machine.h"
#include "core/text.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <vector>

namespace winplat {
namespace {

std::filesystem::path HostBelowC(const std::filesystem::path& driveC, std::u16string_view path) {
  // path is "C:\..."; its components follow the drive.
  std::filesystem::path host = driveC;
  std::u16string_view rest = path.substr(3);
  while (!rest.empty()) {
    size_t end = rest.find(u'\\');
    host /= ToUtf8(rest.substr(0, end));
    rest = end == rest.npos ? std::u16string_view() : rest.substr(end + 1);
  }
  return host;
}

}  // namespace

std::filesystem::path DriveC() {
  static std::mutex mutex;
  static std::filesystem::path laidOut;
  std::error_code ec;
  std::filesystem::path driveC =
      (std::filesystem::absolute(MachineRoot(), ec) / "c").lexically_normal();
  // Held while the folders are made, so a second thread can't return the path before the first has
  // finished.
  std::lock_guard lock(mutex);
  if (laidOut != driveC) {
    for (std::u16string_view folder : {kSystemFolder, kPublicFolder})
      std::filesystem::create_directories(HostBelowC(driveC, folder), ec);
    std::filesystem::path temp = HostBelowC(driveC, DefaultTempFolder());
    std::filesystem::create_directories(temp, ec);
    ::chmod(temp.c_str(), 0700);
    laidOut = driveC;
  }
  return driveC;
}

std::u16string MachineUserName() {
  static const std::u16string name = [] {
    // The found name points into this buffer, so it is converted before the buffer goes away.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name[0])
      return ToUtf16(found->pw_name);
    return std::u16string(u"user");
  }();
  return name;
}

std::u16string UserProfileFolder() {
  return u"C:\\Users\\" + MachineUserName();
}

std::u16string DefaultTempFolder() {
  return UserProfileFolder() + u"\\AppData\\Local\\Temp";
}

}  // namespace winplat
