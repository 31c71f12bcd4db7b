// The network interface's account word, which its configuration requests carry.
#pragma once

#include <windows.h>

#include <array>

namespace printercomm {

// Where the setting lives: HKEY_LOCAL_MACHINE\<kAccountWordKey>, REG_SZ value
// kAccountWordValue. Without it, or with a value that is not 1 to 5 printable ASCII
// characters, the interface's factory word is used.
inline constexpr const WCHAR* kAccountWordKey = TEXT("SOFTWARE\\TELVORINE\\V820\\Network");
inline constexpr const WCHAR* kAccountWordValue = TEXT("AccountWord");
inline constexpr const char* kFactoryAccountWord = "tevul";

// The word as the packets carry it: up to five characters, NUL-padded to six bytes.
std::array<char, 6> ReadAccountWord();

}  // namespace printercomm
