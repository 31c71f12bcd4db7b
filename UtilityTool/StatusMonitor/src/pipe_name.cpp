#include "status_message.h"

#include <algorithm>

std::u16string StatusPipeNameForProgram(std::u16string_view programPath) {
  size_t slash = programPath.find_last_of(u"\\/");
  std::u16string_view file =
      slash == programPath.npos ? programPath : programPath.substr(slash + 1);
  constexpr size_t kTail = 6;
  constexpr size_t kMaxPrefix = 49;
  std::u16string prefix(file.substr(0, file.size() > kTail ? file.size() - kTail : 0));
  prefix.resize(std::min(prefix.size(), kMaxPrefix));
  for (char16_t& c : prefix)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return u"\\\\.\\pipe\\" + prefix + u"namedpipe";
}
