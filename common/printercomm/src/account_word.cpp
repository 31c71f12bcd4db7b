/*
 * Reads the account word from the registry and falls back to the factory word when the key, the
 * type or a character is unsuitable.
 */
#include "account_word.h"

#include "unique_handle.h"

#include <cstring>

namespace printercomm {

std::array<char, 6> ReadAccountWord() {
  std::array<char, 6> word{};
  std::memcpy(word.data(), kFactoryAccountWord, std::strlen(kFactoryAccountWord));
  UniqueRegistryKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAccountWordKey, 0, KEY_QUERY_VALUE, key.Put()) !=
      ERROR_SUCCESS)
    return word;
  WCHAR text[16] = {};
  // One character is held back from the size, so the zeroed text stays terminated even if the
  // stored string is not.
  DWORD type = 0, size = sizeof text - sizeof(WCHAR);
  const LSTATUS status = RegQueryValueExW(key.Get(), kAccountWordValue, nullptr, &type,
                                          reinterpret_cast<BYTE*>(text), &size);
  if (status != ERROR_SUCCESS || type != REG_SZ) return word;
  std::array<char, 6> stored{};
  size_t n = 0;
  for (; n < size / sizeof(WCHAR) && text[n]; ++n) {
    // A sixth character rejects the whole value rather than cutting it.
    if (n == 5 || text[n] < 0x21 || text[n] > 0x7E) return word;
    stored[n] = static_cast<char>(text[n]);
  }
  return n ? stored : word;
}

}  // namespace printercomm
