// What the file dialogs make of their OPENFILENAMEW and of the name the user typed. Internal to
// winplat.
#pragma once

#include <winplat/commdlg.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::dialogs {

struct FilterEntry {
  std::u16string text;
  std::u16string pattern;
};

// lpstrFilter's pairs, up to the empty text that ends them (or a pair left unfinished).
std::vector<FilterEntry> ParseFilter(const WCHAR* filter);

// The full Windows path of what the user typed, relative to the dialog's folder, or nothing
// when it is not a valid path of the machine.
std::optional<std::u16string> ResolveTyped(const std::u16string& folder,
                                           const std::u16string& typed);

// Whether the last component of the path has an extension (a dot that is not its first
// character... nor its last).
bool HasExtension(const std::u16string& path);

// The path with the default extension added when it has none (and one is given).
std::u16string WithDefaultExtension(const std::u16string& path, const WCHAR* defExt);

// Writes the chosen path into the caller's structure as Windows does: lpstrFile,
// nFileOffset, nFileExtension, lpstrFileTitle and OFN_EXTENSIONDIFFERENT. 0, or
// FNERR_BUFFERTOOSMALL with the characters needed in lpstrFile's first two bytes.
DWORD DeliverPath(OPENFILENAMEW& ofn, const std::u16string& path);

// The folder the dialog starts in and the name shown in its edit.
struct Start {
  std::u16string folder;
  std::u16string name;
};
Start StartOf(const OPENFILENAMEW& ofn);

}  // namespace winplat::dialogs
