// The registry calls: key handles over the machine's store.
#include "core/handles.h"
#include "files/no_case.h"
#include "registry/hive.h"
#include "registry/open_key.h"

#include <winplat/errors.h>
#include <winplat/files.h>
#include <winplat/registry.h>

#include <optional>

namespace winplat::registry {
namespace {

// The order must follow the numeric order of the predefined handles, since Resolve uses the
// distance from HKEY_CLASSES_ROOT as the index here.
constexpr std::u16string_view kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                              u"HKEY_LOCAL_MACHINE", u"HKEY_USERS"};

// An open key is only a path and its rights, not a pointer into a hive, because each call loads a
// hive of its own. That is why the calls must check again that the key still exists.
struct KeyHandle : KernelObject {
  KeyHandle(std::u16string keyPath, REGSAM keyAccess)
      : path(std::move(keyPath)), access(keyAccess) {}
  const std::u16string path;
  const REGSAM access;
};

}  // namespace

std::optional<OpenKey> Resolve(HKEY key) {
  auto value = reinterpret_cast<ULONG_PTR>(key);
  auto first = reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT);
  // HKEY_LOCAL_MACHINE lies 2 above HKEY_CLASSES_ROOT and so gives the third name. Other handles
  // are looked up in the handle table.
  if (value >= first && value < first + std::size(kRootNames))
    return OpenKey{std::u16string(kRootNames[value - first]), KEY_ALL_ACCESS, true};
  std::shared_ptr<KeyHandle> handle = LookupHandleAs<KeyHandle>(key);
  if (!handle) return std::nullopt;
  // A handle opened on a root with no subkey names the root itself.
  bool isRoot = handle->path.find(u'\\') == std::u16string::npos;
  return OpenKey{handle->path, handle->access, isRoot};
}

bool Exists(Hive& hive, const OpenKey& key) {
  return key.isRoot || hive.Find(key.path);
}

namespace {

// Turns the requested rights into the specific key rights that later calls test. Generic rights
// are expanded, and bits outside KEY_ALL_ACCESS are dropped.
REGSAM EffectiveAccess(REGSAM desired) {
  if (desired & (MAXIMUM_ALLOWED | GENERIC_ALL)) return KEY_ALL_ACCESS;
  REGSAM access = desired & KEY_ALL_ACCESS;
  if (desired & GENERIC_READ) access |= KEY_READ;
  if (desired & GENERIC_WRITE) access |= KEY_WRITE;
  return access;
}

// The path of `subKey` below `base`; ERROR_BAD_PATHNAME for a subkey that starts with a
// backslash. Empty components are dropped.
LSTATUS Below(const std::u16string& base, LPCWSTR subKey, std::u16string& path) {
  path = base;
  if (!subKey) return ERROR_SUCCESS;
  std::u16string_view rest(subKey);
  if (!rest.empty() && rest.front() == u'\\') return ERROR_BAD_PATHNAME;
  // Below a base "R", the subkey "A\\B\" becomes "R\A\B": the empty part between the two
  // backslashes and the one at the end add nothing. A null or empty subkey leaves the base path as
  // it is.
  while (!rest.empty()) {
    size_t end = rest.find(u'\\');
    std::u16string_view part = rest.substr(0, end);
    if (!part.empty()) path.append(u"\\").append(part);
    rest = end == rest.npos ? std::u16string_view() : rest.substr(end + 1);
  }
  return ERROR_SUCCESS;
}

HKEY NewHandle(std::u16string path, REGSAM access) {
  return static_cast<HKEY>(InsertHandle(std::make_shared<KeyHandle>(std::move(path), access)));
}

// Creates or opens a key. The handle is made only after the update has succeeded, so neither
// result nor disposition is written on failure.
LSTATUS CreateKey(HKEY key, LPCWSTR subKey, REGSAM desired, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::optional<OpenKey> base = Resolve(key);
  if (!base) return ERROR_INVALID_HANDLE;
  std::u16string path;
  if (LSTATUS error = Below(base->path, subKey, path)) return error;
  bool created = false;
  LSTATUS error = UpdateHive([&](Hive& hive, bool& changed) -> DWORD {
    if (!Exists(hive, *base)) return ERROR_KEY_DELETED;
    // Each missing key along the path is made, from the base down.
    size_t at = base->path.size();
    // With the base HKEY_CURRENT_USER (17 characters) and the subkey A\B, the search finds the
    // backslash at 19 and checks "HKEY_CURRENT_USER\A". The next search returns npos, so the
    // prefix is the whole path, and npos also ends the loop.
    while (at < path.size()) {
      at = path.find(u'\\', at + 1);
      std::u16string prefix = path.substr(0, at);
      if (hive.Find(prefix)) continue;
      // The right to create is needed only when a key is really missing, so a read-only handle can
      // still open an existing key this way. The error makes UpdateHive return without storing.
      if (!(base->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      hive.keys.emplace(FoldedCopy(prefix), Key{prefix, {}});
      created = changed = true;
    }
    return ERROR_SUCCESS;
  });
  if (error) return error;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(std::move(path), EffectiveAccess(desired));
  return ERROR_SUCCESS;
}

LSTATUS OpenSubKey(HKEY key, LPCWSTR subKey, REGSAM desired, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::optional<OpenKey> base = Resolve(key);
  if (!base) return ERROR_INVALID_HANDLE;
  std::u16string path;
  if (LSTATUS error = Below(base->path, subKey, path)) return error;
  Hive hive;
  if (DWORD error = ReadHive(hive)) return static_cast<LSTATUS>(error);
  if (!Exists(hive, *base)) return ERROR_KEY_DELETED;
  // When the subkey adds nothing, the path equals the base, which was just found to exist. A root
  // must skip this lookup because it has no entry in the map.
  if (path.size() > base->path.size() && !hive.Find(path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(std::move(path), EffectiveAccess(desired));
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace winplat::registry

using namespace winplat;
using namespace winplat::registry;

// The shortcut inserts no new handle, so closing the result closes the handle that was passed in
// as well.
LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  // Without a subkey the same handle comes back, as Windows does.
  if (result && (!subKey || !*subKey) && Resolve(key)) {
    *result = key;
    return ERROR_SUCCESS;
  }
  return CreateKey(key, subKey, KEY_ALL_ACCESS, result, nullptr);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM desired,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  return CreateKey(key, subKey, desired, result, disposition);
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  if (result && (!subKey || !*subKey) && Resolve(key)) {
    *result = key;
    return ERROR_SUCCESS;
  }
  return OpenSubKey(key, subKey, KEY_ALL_ACCESS, result);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  return OpenSubKey(key, subKey, desired, result);
}

// With null data and a size pointer, this reports the size needed and succeeds, so a caller can
// ask first and allocate after.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  std::optional<OpenKey> open = Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!(open->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Hive hive;
  if (DWORD error = ReadHive(hive)) return static_cast<LSTATUS>(error);
  if (!Exists(hive, *open)) return ERROR_KEY_DELETED;
  Key* found = open->isRoot ? nullptr : hive.Find(open->path);
  Value* value = found ? found->FindValue(valueName ? valueName : u"") : nullptr;
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  const DWORD size = static_cast<DWORD>(value->data.size());
  if (!dataSize) return ERROR_SUCCESS;
  // The room is kept before the size is overwritten. With room for 4 bytes and a value of 10, the
  // caller gets ERROR_MORE_DATA and a size of 10, and its buffer stays untouched.
  const DWORD room = *dataSize;
  *dataSize = size;
  if (!data) return ERROR_SUCCESS;
  if (room < size) return ERROR_MORE_DATA;
  std::copy(value->data.begin(), value->data.end(), data);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD dataSize) {
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  std::optional<OpenKey> open = Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  // Roots are refused even with full access, because they have no entry in the hive that could
  // hold a value.
  if (!(open->access & KEY_SET_VALUE) || open->isRoot) return ERROR_ACCESS_DENIED;
  std::u16string name = valueName ? valueName : u"";
  std::vector<BYTE> bytes(data, data + dataSize);
  return UpdateHive([&](Hive& hive, bool& changed) -> DWORD {
    Key* found = hive.Find(open->path);
    if (!found) return ERROR_KEY_DELETED;
    if (Value* value = found->FindValue(name)) {
      value->type = type;
      // Moving from the captured bytes is fine because UpdateHive runs the change at most once. An
      // existing value keeps its place and the spelling of its name; a new one goes to the end,
      // which sets the order of enumeration.
      value->data = std::move(bytes);
    } else {
      found->values.push_back({std::move(name), type, std::move(bytes)});
    }
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  std::optional<OpenKey> open = Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::u16string_view name = valueName ? valueName : u"";
  return UpdateHive([&](Hive& hive, bool& changed) -> DWORD {
    if (!Exists(hive, *open)) return ERROR_KEY_DELETED;
    Key* found = open->isRoot ? nullptr : hive.Find(open->path);
    Value* value = found ? found->FindValue(name) : nullptr;
    if (!value) return ERROR_FILE_NOT_FOUND;
    // FindValue returns a pointer into the vector, so its distance from data() is the index to
    // erase. Later values move down by one.
    found->values.erase(found->values.begin() + (value - found->values.data()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

// An empty subkey names the key of the handle itself, which is deleted unless it is a root.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::optional<OpenKey> base = Resolve(key);
  if (!base) return ERROR_INVALID_HANDLE;
  std::u16string path;
  if (LSTATUS error = Below(base->path, subKey, path)) return error;
  if (base->isRoot && path.size() == base->path.size()) return ERROR_ACCESS_DENIED;
  return UpdateHive([&](Hive& hive, bool& changed) -> DWORD {
    // The lookup failed either because the subkey is missing or because the base key itself has
    // been deleted; the base is checked to tell the two apart.
    if (!hive.Find(path)) return Exists(hive, *base) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    // A key with subkeys is refused, so callers must delete from the bottom up. Erasing it would
    // leave its subkeys in the map without a parent.
    if (hive.HasSubkeys(path)) return ERROR_ACCESS_DENIED;
    hive.keys.erase(FoldedCopy(path));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY key) {
  std::optional<OpenKey> open = Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!open->isRoot) RemoveHandle(key);
  return ERROR_SUCCESS;
}
