/*
 * Supplies the factory account word, NUL-padded, without consulting the registry.
 */
#include "account_word.h"

#include <cstring>

namespace printercomm {

std::array<char, 6> ReadAccountWord() {
  std::array<char, 6> word{};
  std::memcpy(word.data(), kFactoryAccountWord, std::strlen(kFactoryAccountWord));
  return word;
}

}  // namespace printercomm
