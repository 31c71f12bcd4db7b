/*
 * Keeps the registry as text in hive.reg and converts it to and from a map of keys in memory. A
 * read loads the file and lets Parse fill the map; an update does the same under a lock, runs the
 * caller's change on the map, and passes the result through Serialize to Store if something
 * changed. The map is keyed by folded path, so inserts and lookups must both go through
 * FoldedCopy, while the key itself keeps the spelling it was created with. Nothing is cached
 * between calls, so a Key or Value pointer is good only as long as the Hive it came from.
 */
#include "registry/hive.h"

#include "core/machine.h"
#include "core/text.h"
#include "files/no_case.h"

#include <winplat/errors.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace winplat::registry {
namespace {

// The file: a header line, then "[key path]" lines, each followed by its values as
// "name=type:hex bytes". In names and paths '%', '=', '[', ']' and control characters are
// written as %XX (UTF-8 bytes), so every line parses back unambiguously.
constexpr std::string_view kHeader = "V820 registry 1";
constexpr char kHex[] = "0123456789ABCDEF";

bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']';
}

void AppendEscaped(std::string& out, std::u16string_view text) {
  // Bytes are taken as unsigned so that UTF-8 bytes from 0x80 up neither count as control
  // characters nor give a negative index into kHex. An '=' (0x3D) is written as %3D.
  for (unsigned char c : ToUtf8(text)) {
    if (NeedsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::u16string> Unescape(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" has size 3 and passes with i at 0, while "%4" is
    // rejected.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return ToUtf16(bytes);
}

std::optional<std::vector<BYTE>> ParseHex(std::string_view text) {
  // Each byte takes two digits, so an odd count cannot be read back. Empty text gives an empty
  // vector, which is a value without data and not an error.
  if (text.size() % 2) return std::nullopt;
  std::vector<BYTE> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(high << 4 | low));
  }
  return bytes;
}

std::filesystem::path Folder() {
  return MachineDir("registry");
}

// Owns one descriptor and closes it at the end of the scope. Copying is deleted because two owners
// would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the data, so the loop goes on with what is left.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The order matters: the new text is written and synced before the rename puts it in place, so a
// failure before that point leaves the old hive.reg as it was. The temp name is fixed, which works
// because UpdateHive calls this while holding the lock.
DWORD Store(const std::filesystem::path& folder, const Hive& hive) {
  std::filesystem::path temp = folder / "hive.new";
  std::filesystem::path file = folder / "hive.reg";
  {
    FileDescriptor fd(
        OpenNoLinks(temp, O_WRONLY | O_CREAT | O_TRUNC, 0600));
    if (fd.get() < 0 || !WriteAll(fd.get(), Serialize(hive)) || ::fsync(fd.get()) != 0)
      return ERROR_CANTWRITE;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) return ERROR_CANTWRITE;
  FileDescriptor dir(OpenNoLinks(folder, O_RDONLY | O_DIRECTORY));
  // Syncing the folder makes the rename itself durable. Its result is not reported, since the new
  // file is already in place by then.
  if (dir.get() >= 0) ::fsync(dir.get());
  return ERROR_SUCCESS;
}

DWORD ReadFrom(const std::filesystem::path& folder, Hive& hive) {
  hive = Hive{};
  FileDescriptor fd(OpenNoLinks(folder / "hive.reg", O_RDONLY));
  // A hive file that does not exist yet counts as an empty registry; other failures to open it are
  // reported as corruption, which keeps UpdateHive from storing over it.
  if (fd.get() < 0) return errno == ENOENT ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
  std::string text;
  char chunk[16384];
  ssize_t n;
  while ((n = ::read(fd.get(), chunk, sizeof chunk)) > 0)
    text.append(chunk, static_cast<size_t>(n));
  if (n < 0 || !Parse(text, hive)) return ERROR_REGISTRY_CORRUPT;
  return ERROR_SUCCESS;
}

}  // namespace

Value* Key::FindValue(std::u16string_view name) {
  for (Value& value : values)
    if (EqualsNoCase(value.name, name)) return &value;
  return nullptr;
}

Key* Hive::Find(std::u16string_view path) {
  auto it = keys.find(FoldedCopy(path));
  return it == keys.end() ? nullptr : &it->second;
}

bool Hive::HasSubkeys(std::u16string_view path) const {
  // The added backslash keeps siblings apart: "A\B" is below "A", but "AB" is not. The map is
  // sorted, so if a path with this prefix exists, lower_bound lands on one.
  std::u16string prefix = FoldedCopy(path) + u'\\';
  auto it = keys.lower_bound(prefix);
  return it != keys.end() && it->first.starts_with(prefix);
}

std::string Serialize(const Hive& hive) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [folded, key] : hive.keys) {
    out += '[';
    AppendEscaped(out, key.path);
    out += "]\n";
    for (const Value& value : key.values) {
      AppendEscaped(out, value.name);
      char type[16];
      std::snprintf(type, sizeof type, "=%u:", value.type);
      out += type;
      for (BYTE b : value.data) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
      }
      out += '\n';
    }
  }
  return out;
}

bool Parse(std::string_view text, Hive& hive) {
  size_t end = text.find('\n');
  if (text.substr(0, end) != kHeader) return false;
  Key* key = nullptr;
  // The end still marks the newline of the line before. A last line without a newline is parsed
  // too, and then npos ends the loop.
  while (end != text.npos) {
    text.remove_prefix(end + 1);
    end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') return false;
      std::optional<std::u16string> path = Unescape(line.substr(1, line.size() - 2));
      if (!path || path->empty()) return false;
      // If a path appears twice, try_emplace returns the key already there, and the values that
      // follow are added to it. Map nodes do not move, so the pointer stays good as more keys are
      // inserted.
      key = &hive.keys.try_emplace(FoldedCopy(*path), Key{*path, {}}).first->second;
      continue;
    }
    size_t equals = line.find('=');
    // The search starts at the '=' because a name may hold a bare ':', which is not escaped.
    size_t colon = line.find(':', equals);
    if (!key || equals == line.npos || colon == line.npos) return false;
    std::optional<std::u16string> name = Unescape(line.substr(0, equals));
    std::optional<std::vector<BYTE>> data = ParseHex(line.substr(colon + 1));
    std::string_view typeText = line.substr(equals + 1, colon - equals - 1);
    // At most ten digits are let through, enough for 4294967295, the largest DWORD. Larger
    // ten-digit numbers are turned away by the range check after the conversion.
    if (!name || !data || typeText.empty() || typeText.size() > 10 ||
        typeText.find_first_not_of("0123456789") != typeText.npos)
      return false;
    unsigned long type = std::stoul(std::string(typeText));
    if (type > 0xFFFFFFFFUL) return false;
    if (Value* existing = key->FindValue(*name)) {
      existing->type = static_cast<DWORD>(type);
      existing->data = std::move(*data);
    } else {
      key->values.push_back({std::move(*name), static_cast<DWORD>(type), std::move(*data)});
    }
  }
  return true;
}

DWORD ReadHive(Hive& hive) {
  return ReadFrom(Folder(), hive);
}

// The lock is a file of its own because Store replaces hive.reg, and a lock on the replaced file
// would not hold back a process that opens the new one. The read must come after the lock is
// taken, or a change stored in between would be lost. Closing the descriptor on return releases
// the lock, after Store has finished.
DWORD UpdateHive(const std::function<DWORD(Hive& hive, bool& changed)>& change) {
  std::filesystem::path folder = Folder();
  FileDescriptor lock(
      OpenNoLinks(folder / "lock", O_RDWR | O_CREAT, 0600));
  if (lock.get() < 0) return ERROR_CANTWRITE;
  while (::flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return ERROR_CANTWRITE;
  Hive hive;
  if (DWORD error = ReadFrom(folder, hive)) return error;
  bool changed = false;
  if (DWORD error = change(hive, changed)) return error;
  return changed ? Store(folder, hive) : ERROR_SUCCESS;
}

}  // namespace winplat::registry
