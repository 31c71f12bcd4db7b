/*
 * Maps the names of live kernel objects to weak references and turns a caller's name into the key
 * for that map. ObjectName normalises and checks the name; the lookup and the insertion then have
 * to run under one hold of Lock(), as FindOrMakeNamed does, or two threads could each make an
 * object for one name.
 */
#include "kernel/names.h"

#include <iterator>
#include <string_view>
#include <unordered_map>

namespace winplat {
namespace {

struct Names {
  std::mutex mutex;
  // Weak: a name lives as long as its object has handles.
  std::unordered_map<std::u16string, std::weak_ptr<Waitable>> objects;
};

Names& TheNames() {
  static Names* names = new Names;  // outlives every static destructor
  return *names;
}

}  // namespace

// `Local\a` and `a` give the same key `a`, while `Global\a` keeps its prefix and so is a different
// key. The length is checked with the prefix still on.
std::optional<std::u16string> ObjectName(LPCWSTR name) {
  auto fail = [](DWORD error) {
    SetLastError(error);
    return std::nullopt;
  };
  if (!name) return fail(ERROR_INVALID_PARAMETER);
  std::u16string_view text(name);
  if (text.size() > MAX_PATH) return fail(ERROR_FILENAME_EXCED_RANGE);
  constexpr std::u16string_view kLocal = u"Local\\", kGlobal = u"Global\\";
  if (text.starts_with(kLocal)) text.remove_prefix(kLocal.size());
  std::u16string_view rest = text.starts_with(kGlobal) ? text.substr(kGlobal.size()) : text;
  if (rest.find(u'\\') != std::u16string_view::npos) return fail(ERROR_PATH_NOT_FOUND);
  return std::u16string(text);
}

namespace names_detail {

std::mutex& Lock() { return TheNames().mutex; }

std::shared_ptr<Waitable> FindLocked(const std::u16string& name) {
  auto& objects = TheNames().objects;
  auto it = objects.find(name);
  return it == objects.end() ? nullptr : it->second.lock();
}

void AddLocked(const std::u16string& name, const std::shared_ptr<Waitable>& object) {
  auto& objects = TheNames().objects;
  // Drops the names whose objects have gone, since nothing removes an entry when its object dies;
  // FindLocked gives null for such an entry.
  std::erase_if(objects, [](const auto& entry) { return entry.second.expired(); });
  objects[name] = object;
}

}  // namespace names_detail
}  // namespace winplat
