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

DWORD NormalizeObjectName(LPCWSTR name, std::u16string& normalized) {
  std::u16string_view text(name);
  if (text.size() > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  constexpr std::u16string_view kLocal = u"Local\\", kGlobal = u"Global\\";
  if (text.starts_with(kLocal)) text.remove_prefix(kLocal.size());
  std::u16string_view rest = text.starts_with(kGlobal) ? text.substr(kGlobal.size()) : text;
  if (rest.find(u'\\') != std::u16string_view::npos) return ERROR_PATH_NOT_FOUND;
  normalized.assign(text);
  return ERROR_SUCCESS;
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
  std::erase_if(objects, [](const auto& entry) { return entry.second.expired(); });
  objects[name] = object;
}

}  // namespace names_detail
}  // namespace winplat
