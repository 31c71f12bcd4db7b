/*
 * Translates between the caller's OPENFILENAMEW and the strings a file dialog works with. StartOf
 * and ParseFilter prepare the folder, name and filters before the dialog is shown. ResolveTyped
 * and then WithDefaultExtension turn typed text into a full path, and DeliverPath writes the
 * accepted path back at the end. The functions share no state of their own, but those that resolve
 * or test folders depend on the current folder and the disk.
 */
#include "dialogs/file_names.h"

#include "files/paths.h"

#include <winplat/files.h>

#include <algorithm>
#include <cstring>

namespace winplat::dialogs {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string CurrentFolder() {
  return FullWindowsPath(u".").value_or(u"C:\\");
}

// The last component's extension without its dot; empty when there is none.
std::u16string_view ExtensionOf(std::u16string_view path) {
  const auto [folder, name] = SplitLastComponent(path);
  const size_t dot = name.rfind(u'.');
  // "a.tar.gz" gives "gz"; ".profile" and "name." have no extension.
  if (dot == name.npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

// Folds only A to Z; other letters must be identical.
bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// "Text\0*.txt\0\0" gives one entry. A text followed by an empty pattern ends the parse and is
// dropped.
std::vector<FilterEntry> ParseFilter(const WCHAR* filter) {
  std::vector<FilterEntry> entries;
  if (!filter) return entries;
  const char16_t* p = filter;
  while (*p) {
    FilterEntry entry;
    entry.text = p;
    p += entry.text.size() + 1;
    if (!*p) break;
    entry.pattern = p;
    p += entry.pattern.size() + 1;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::u16string> ResolveTyped(const std::u16string& folder,
                                           const std::u16string& typed) {
  std::u16string text = typed;
  // Blanks around a typed name are not part of it.
  while (!text.empty() && text.back() == u' ') text.pop_back();
  // For a text that was all blanks the search gives npos, which min turns into 0.
  text.erase(0, std::min(text.find_first_not_of(u' '), text.size()));
  if (text.empty()) return std::nullopt;
  const bool drive = text.size() >= 2 && text[1] == u':';
  std::u16string joined;
  // With the folder C:\Data, "D:\x" and "\\host\x" stand alone, "\x" takes the drive and becomes
  // C:\x, and "x" becomes C:\Data\x.
  if (drive || (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])))
    joined = text;
  else if (IsSeparator(text[0]))
    joined = folder.substr(0, 2) + text;
  else
    joined = folder + u"\\" + text;
  return FullWindowsPath(joined);
}

bool HasExtension(const std::u16string& path) {
  return !ExtensionOf(path).empty();
}

std::u16string WithDefaultExtension(const std::u16string& path, const WCHAR* defExt) {
  if (!defExt || !*defExt || HasExtension(path)) return path;
  std::u16string ext = defExt;
  // "txt" and ".txt" mean the same, and a lone "." adds nothing.
  if (ext[0] == u'.') ext.erase(0, 1);
  return ext.empty() ? path : path + u"." + ext;
}

DWORD DeliverPath(OPENFILENAMEW& ofn, const std::u16string& path) {
  const size_t needed = path.size() + 1;
  if (needed > ofn.nMaxFile) {
    if (ofn.nMaxFile >= 1) {
      // Only a WORD is available for the size, so larger needs are reported as 0xFFFF.
      const WORD size = static_cast<WORD>(std::min<size_t>(needed, 0xFFFF));
      std::memcpy(ofn.lpstrFile, &size, sizeof size);
    }
    return FNERR_BUFFERTOOSMALL;
  }
  std::memcpy(ofn.lpstrFile, path.c_str(), needed * sizeof(WCHAR));
  const auto [folder, name] = SplitLastComponent(path);
  // The name is a view into path, so the pointer difference is its offset: C:\Data\a.txt gives 8
  // here and 10 for the extension. Without an extension, the second offset is that of the
  // terminator.
  ofn.nFileOffset = static_cast<WORD>(name.data() - path.data());
  const std::u16string_view ext = ExtensionOf(path);
  ofn.nFileExtension = static_cast<WORD>(ext.empty() ? path.size() : ext.data() - path.data());
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
    // A long title is cut to leave room for its terminator and does not fail the call.
    const size_t n = std::min<size_t>(name.size(), ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, name.data(), n * sizeof(WCHAR));
    ofn.lpstrFileTitle[n] = 0;
  }
  // Cleared first, so a flag left from an earlier call with the same structure does not survive.
  ofn.Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (ofn.lpstrDefExt && *ofn.lpstrDefExt) {
    std::u16string_view defExt = ofn.lpstrDefExt;
    if (defExt[0] == u'.') defExt.remove_prefix(1);
    if (!SameNoCase(ext, defExt)) ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  }
  return 0;
}

Start StartOf(const OPENFILENAMEW& ofn) {
  Start start;
  std::u16string initial;
  if (ofn.lpstrFile && ofn.nMaxFile) {
    // The search stops at nMaxFile, so a buffer without a terminator is not read past its end.
    const WCHAR* end = std::find(ofn.lpstrFile, ofn.lpstrFile + ofn.nMaxFile, u'\0');
    initial.assign(static_cast<const WCHAR*>(ofn.lpstrFile), end);
  }
  // The first existing folder wins: that of lpstrFile, then lpstrInitialDir, then the current one.
  // The name is kept even when its own folder is rejected.
  const auto [folder, name] = SplitLastComponent(initial);
  if (!folder.empty()) {
    const auto full = FullWindowsPath(folder);
    if (full && IsFolder(*full)) start.folder = *full;
  }
  if (start.folder.empty() && ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
    const auto full = FullWindowsPath(ofn.lpstrInitialDir);
    if (full && IsFolder(*full)) start.folder = *full;
  }
  if (start.folder.empty()) start.folder = CurrentFolder();
  start.name = name;
  return start;
}

}  // namespace winplat::dialogs
