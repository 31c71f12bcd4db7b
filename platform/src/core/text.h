// UTF-8 <-> UTF-16 conversion for the stand-in's own use (paths, registry, environment).
// Internal to winplat. Ill-formed input becomes U+FFFD; nothing throws.
#pragma once

#include <winplat/types.h>

#include <string>
#include <string_view>

namespace winplat {

std::string ToUtf8(std::u16string_view text);
std::string ToUtf8(const WCHAR* text);  // null gives ""
std::u16string ToUtf16(std::string_view text);
std::u16string ToUtf16(const char* text);  // null gives u""

// Length of a NUL-terminated UTF-16 string.
size_t Length16(const WCHAR* text);

}  // namespace winplat
