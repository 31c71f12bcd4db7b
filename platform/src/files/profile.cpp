// Reading initialization (profile) files.
#include "core/machine.h"
#include "core/text.h"
#include "files/no_case.h"
#include "files/out_string.h"
#include "files/paths.h"
#include "files/system_folders.h"

#include <winplat/errors.h>
#include <winplat/files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace winplat {
namespace {

struct Section {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> entries;
};

std::u16string_view Trim(std::u16string_view text) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Status-text files run to a few megabytes; anything larger is not a profile file.
constexpr off_t kLargestProfileBytes = 16 << 20;

// The file's bytes when it is a regular file of at most kLargestProfileBytes. The open does
// not wait (a FIFO without a writer would hold it for ever) and anything else, a device or a
// folder, is refused before a byte is read.
std::optional<std::string> ReadWhole(const std::filesystem::path& host) {
  const int fd = OpenNoLinks(host, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestProfileBytes) {
    bytes.emplace();
    bytes->reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // A file that grew past the bound while it was read is refused all the same.
      if (n < 0 || bytes->size() + static_cast<size_t>(n) > kLargestProfileBytes) {
        bytes.reset();
        break;
      }
      if (n == 0) break;
      bytes->append(chunk, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return bytes;
}

// UTF-16 LE after its byte-order mark, else UTF-8 (with or without a mark).
std::u16string Decode(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                    static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
  }
  std::string_view utf8(bytes);
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  return ToUtf16(utf8);
}

std::vector<Section> Parse(std::u16string_view text) {
  std::vector<Section> sections;
  while (!text.empty()) {
    size_t end = text.find(u'\n');
    std::u16string_view line = Trim(text.substr(0, end));
    text = end == text.npos ? std::u16string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      size_t close = line.find(u']');
      sections.push_back(
          {std::u16string(Trim(line.substr(1, close == line.npos ? line.npos : close - 1))), {}});
      continue;
    }
    if (sections.empty()) continue;
    size_t equals = line.find(u'=');
    std::u16string_view key = Trim(line.substr(0, equals));
    std::u16string_view value =
        equals == line.npos ? std::u16string_view() : Trim(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    sections.back().entries.emplace_back(key, value);
  }
  return sections;
}

std::optional<std::vector<Section>> ReadProfile(LPCWSTR fileName) {
  std::u16string name = fileName ? std::u16string(fileName) : u"win.ini";
  if (name.find_first_of(u"\\/:") == name.npos)
    name = std::u16string(kWindowsFolder) + u'\\' + name;
  std::optional<std::filesystem::path> host = HostPath(name);
  if (!host) return std::nullopt;
  std::optional<std::string> bytes = ReadWhole(*host);
  if (!bytes) return std::nullopt;
  return Parse(Decode(*bytes));
}

const Section* FindSection(const std::vector<Section>& sections, std::u16string_view name) {
  for (const Section& section : sections)
    if (EqualsNoCase(section.name, name)) return &section;
  return nullptr;
}

// Names, each ended by a NUL, and a second NUL after the last; a list too long is cut to
// size - 2 characters and ends in two NULs.
DWORD CopyList(const std::vector<std::u16string_view>& names, LPWSTR buffer, DWORD size) {
  std::u16string list;
  for (std::u16string_view name : names) {
    list += name;
    list += u'\0';
  }
  if (list.size() + 1 <= size) {
    std::copy(list.begin(), list.end(), buffer);
    buffer[list.size()] = 0;
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::copy(list.begin(), list.begin() + (size - 2), buffer);
  buffer[size - 2] = buffer[size - 1] = 0;
  return size - 2;
}

// The key's value, or nullopt when the file, the section or the key is missing.
std::optional<std::u16string> LookupValue(const std::vector<Section>& sections,
                                          std::u16string_view sectionName,
                                          std::u16string_view key) {
  const Section* section = FindSection(sections, sectionName);
  if (!section) return std::nullopt;
  for (const auto& [name, value] : section->entries)
    if (EqualsNoCase(name, key)) return value;
  return std::nullopt;
}

}  // namespace
}  // namespace winplat

using namespace winplat;

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD size, LPCWSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::optional<std::vector<Section>> sections = ReadProfile(fileName);
  if (sections && (!section || !key)) {
    std::vector<std::u16string_view> names;
    if (!section) {
      for (const Section& s : *sections) names.push_back(s.name);
    } else if (const Section* found = FindSection(*sections, section)) {
      for (const auto& entry : found->entries) names.push_back(entry.first);
    }
    SetLastError(ERROR_SUCCESS);
    return CopyList(names, buffer, size);
  }
  std::optional<std::u16string> value;
  if (sections) value = LookupValue(*sections, section, key);
  SetLastError(value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  if (!value) {
    // The default loses its trailing blanks.
    std::u16string_view fallback = defaultValue ? std::u16string_view(defaultValue) : u"";
    while (!fallback.empty() && fallback.back() == u' ') fallback.remove_suffix(1);
    value = std::u16string(fallback);
  }
  return CopyTruncated(std::u16string_view(*value), buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  std::optional<std::vector<Section>> sections = ReadProfile(fileName);
  std::optional<std::u16string> value;
  if (sections && section && key) value = LookupValue(*sections, section, key);
  if (!value) return static_cast<UINT>(defaultValue);
  std::u16string_view text = *value;
  bool negative = !text.empty() && text.front() == u'-';
  if (negative) text.remove_prefix(1);
  unsigned base = 10;
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  UINT result = 0;
  for (char16_t c : text) {
    unsigned digit = c >= u'0' && c <= u'9'   ? c - u'0'
                     : c >= u'a' && c <= u'f' ? c - u'a' + 10
                     : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                              : 16;
    if (digit >= base) break;
    result = result * base + digit;
  }
  return negative ? 0u - result : result;
}
