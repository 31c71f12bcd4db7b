/*
 * Turns Windows paths into one canonical form and maps that form to and from host paths.
 * FullWindowsPath picks a starting folder, splits base and rest into components and joins them
 * again; HostPath builds on its result and relies on the shape "X:\..." with a capital C or Z.
 * WindowsPath goes the other way, and also supplies the current folder for relative paths.
 * Failures set the last error where they are found, so callers only pass the empty result on.
 */
#include "files/paths.h"

#include "core/text.h"
#include "files/no_case.h"
#include "files/system_folders.h"

#include <winplat/errors.h>

#include <system_error>
#include <vector>

namespace winplat {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool HasDrive(std::u16string_view path) {
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// Separators are not listed because the path has already been split at them. A colon is refused
// here since the drive's own colon has been removed.
bool IsValidNameChar(char16_t c) {
  if (c < 0x20) return false;
  switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
      return false;
    default:
      return true;
  }
}

// Appends the components of `rest` to `components`, resolving "." and "..". False when
// `checked` and a name holds a character Windows refuses.
bool AppendComponents(std::u16string_view rest, bool checked,
                      std::vector<std::u16string>& components) {
  size_t i = 0;
  // The bound includes rest.size(), where the part is simply empty and skipped; `i` then moves
  // past the end and the loop stops. Doubled and trailing separators vanish the same way.
  while (i <= rest.size()) {
    size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string_view part = rest.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      // With nothing left to remove, ".." is ignored: "..\..\a" from the root gives just "a".
      if (!components.empty()) components.pop_back();
      continue;
    }
    if (checked)
      for (char16_t c : part)
        if (!IsValidNameChar(c)) return false;
    components.emplace_back(part);
  }
  return true;
}

std::u16string Join(char16_t drive, const std::vector<std::u16string>& components) {
  // The root keeps its separator, so no components give "C:\", while "a" and "b" give "C:\a\b"
  // with none at the end.
  std::u16string out{drive, u':', u'\\'};
  for (size_t i = 0; i < components.size(); ++i) {
    if (i) out += u'\\';
    out += components[i];
  }
  return out;
}

std::optional<std::u16string> CurrentFolder() {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  return WindowsPath(cwd);
}

}  // namespace

std::optional<std::u16string> FullWindowsPath(std::u16string_view path) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  // The prefix goes only when a drive follows: "\\?\C:\a" becomes "C:\a". What still starts with
  // two separators is then refused as a network path.
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == u'?' &&
      IsSeparator(path[3]) && HasDrive(path.substr(4)))
    path.remove_prefix(4);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    SetLastError(ERROR_BAD_NETPATH);
    return std::nullopt;
  }

  // The folder the path starts from: its drive's root, or the current folder.
  std::u16string base;
  std::u16string_view rest = path;
  // A full path needs no current folder, so it resolves even when that folder cannot be read.
  if (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2])) {
    base = {path[0], u':', u'\\'};
    rest.remove_prefix(3);
  } else {
    std::optional<std::u16string> cwd = CurrentFolder();
    if (!cwd) return std::nullopt;
    if (HasDrive(path)) {
      // "C:name" is relative to the current folder when that is on drive C:, else to C:\.
      base =
          FoldUpper(path[0]) == FoldUpper((*cwd)[0]) ? *cwd : std::u16string{path[0], u':', u'\\'};
      rest.remove_prefix(2);
    } else if (IsSeparator(path[0])) {
      // "\a" belongs to the current drive: in "Z:\home\x" the base is the first three characters,
      // "Z:\".
      base = cwd->substr(0, 3);
    } else {
      base = *cwd;
    }
  }

  // Folding gives the result a capital drive letter, which HostPath compares against.
  char16_t drive = FoldUpper(base[0]);
  if (drive != u'C' && drive != u'Z') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  std::vector<std::u16string> components;
  // The base is not checked, because a host folder may have a name Windows would refuse. Only the
  // caller's part can fail, and ".." there can still climb out of the base's folders.
  AppendComponents(std::u16string_view(base).substr(3), false, components);
  if (!AppendComponents(rest, true, components)) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  return Join(drive, components);
}

std::optional<std::filesystem::path> HostPath(std::u16string_view path) {
  std::optional<std::u16string> full = FullWindowsPath(path);
  if (!full) return std::nullopt;
  std::filesystem::path host = (*full)[0] == u'C' ? DriveC() : std::filesystem::path("/");
  std::u16string_view rest = std::u16string_view(*full).substr(3);
  // Appends one component at a time. None holds a '/', so `/=` extends the path and never replaces
  // it with an absolute one.
  while (!rest.empty()) {
    size_t end = rest.find(u'\\');
    host /= ToUtf8(rest.substr(0, end));
    rest = end == rest.npos ? std::u16string_view() : rest.substr(end + 1);
  }
  return host;
}

std::u16string WindowsPath(const std::filesystem::path& hostPath) {
  std::error_code ec;
  // Normalising can leave a trailing slash ("/a/b/." gives "/a/b/"), which would spoil the
  // comparison with drive C: below. The loop strips it but keeps a lone "/".
  std::string host = std::filesystem::absolute(hostPath, ec).lexically_normal().string();
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  std::string driveC = DriveC().string();
  std::u16string out;
  std::string_view rest;
  // The prefix must end at a component: with drive C: at "/m/c", "/m/c/a" becomes "C:\a", but
  // "/m/cx" stays on Z:.
  if (host == driveC ||
      (host.size() > driveC.size() && host.compare(0, driveC.size(), driveC) == 0 &&
       host[driveC.size()] == '/')) {
    out = u"C:\\";
    // When the host path is drive C: itself, there is no slash to skip; the minimum keeps the
    // start in range and leaves "C:\".
    rest = std::string_view(host).substr(std::min(host.size(), driveC.size() + 1));
  } else {
    out = u"Z:\\";
    rest = std::string_view(host).substr(1);
  }
  for (char16_t c : ToUtf16(rest)) out += c == u'/' ? u'\\' : c;
  return out;
}

// Both results are views into `path`, which must outlive them. "C:name" splits into "C:" and
// "name", and a bare name has an empty folder part.
std::pair<std::u16string_view, std::u16string_view> SplitLastComponent(std::u16string_view path) {
  size_t pos = path.find_last_of(u"\\/");
  if (pos == path.npos) {
    if (HasDrive(path)) return {path.substr(0, 2), path.substr(2)};
    return {std::u16string_view(), path};
  }
  // Keep the separator of a root ("\", "C:\") with the folder.
  size_t folderEnd = (pos == 0 || (pos == 2 && HasDrive(path))) ? pos + 1 : pos;
  return {path.substr(0, folderEnd), path.substr(pos + 1)};
}

}  // namespace winplat
