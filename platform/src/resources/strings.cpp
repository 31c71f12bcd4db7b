// LoadStringW over the string table's blocks: block id / 16 + 1 holds 16 strings, each a
// length in characters followed by that many UTF-16 characters, without terminator.
#include <winplat/errors.h>
#include <winplat/resources.h>

#include <cstring>

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int cchBufferMax) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* text = nullptr;
  WORD length = 0;
  // Id 37 is in block 37 / 16 + 1 = 3, at index 37 & 15 = 5.
  const WORD block = static_cast<WORD>((id >> 4) + 1);
  HRSRC resource = id <= 0xFFFF ? FindResourceW(instance, MAKEINTRESOURCEW(block), RT_STRING)
                                : nullptr;
  if (resource) {
    const auto* bytes = static_cast<const BYTE*>(LoadResource(instance, resource));
    const DWORD size = SizeofResource(instance, resource);
    DWORD offset = 0;
    // Strings vary in length, so those before the wanted one must be stepped over. The walk ends
    // when no length word fits in what is left.
    for (UINT index = 0; offset + sizeof(WORD) <= size; ++index) {
      WORD count = 0;
      std::memcpy(&count, bytes + offset, sizeof count);
      offset += sizeof count;
      // A string that runs past the resource counts as not found.
      if (offset + count * sizeof(WCHAR) > size) break;
      if (index == (id & 15)) {
        text = reinterpret_cast<const WCHAR*>(bytes + offset);
        length = count;
        break;
      }
      offset += count * sizeof(WCHAR);
    }
  } else if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  }
  // With a size of 0, buffer is really the address of a pointer, which is set to the text inside
  // the resource. That text has no terminator, so the caller needs the returned length.
  if (cchBufferMax == 0) {
    *reinterpret_cast<const WCHAR**>(buffer) = length ? text : nullptr;
    return length;
  }
  if (cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // One place is kept for the terminator: 10 characters into a buffer of 4 copy 3 and return 3. A
  // missing string gives an empty buffer and 0.
  const int copied = length < cchBufferMax ? length : cchBufferMax - 1;
  if (copied > 0) std::memcpy(buffer, text, copied * sizeof(WCHAR));
  buffer[copied] = 0;
  return copied;
}
