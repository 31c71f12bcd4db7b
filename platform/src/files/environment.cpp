/*
 * Answers environment lookups from three layers: the variables this process has set or removed, a
 * table of machine variables, and the host's environment. LookupEnvironment walks them in that
 * order, and both the read functions and the expansion of %NAME% go through it.
 * SetEnvironmentVariableW writes the first layer alone, under its mutex, so a change hides the
 * lower layers without altering the host's environment.
 */
#include "files/environment.h"

#include "core/text.h"
#include "files/no_case.h"
#include "files/out_string.h"
#include "files/system_folders.h"

#include <winplat/errors.h>
#include <winplat/files.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace winplat {
namespace {

struct ProcessVariables {
  std::mutex mutex;
  // By folded name; a variable removed by this process is nullopt.
  std::map<std::u16string, std::optional<std::u16string>> values;
};

// Allocated once and not freed, so code that runs during process exit can still use it.
ProcessVariables& Variables() {
  static ProcessVariables* variables = new ProcessVariables;
  return *variables;
}

// The table holds functions, so a value is worked out at each lookup and only for the name that
// matches.
std::optional<std::u16string> MachineVariable(std::u16string_view name) {
  struct Variable {
    std::u16string_view name;
    std::u16string (*value)();
  };
  static constexpr Variable kVariables[] = {
      {u"SystemDrive", [] { return std::u16string(u"C:"); }},
      {u"SystemRoot", [] { return std::u16string(kWindowsFolder); }},
      {u"windir", [] { return std::u16string(kWindowsFolder); }},
      {u"PUBLIC", [] { return std::u16string(kPublicFolder); }},
      {u"USERNAME", MachineUserName},
      {u"USERPROFILE", UserProfileFolder},
      {u"TEMP", DefaultTempFolder},
      {u"TMP", DefaultTempFolder},
  };
  for (const Variable& variable : kVariables)
    if (EqualsNoCase(variable.name, name)) return variable.value();
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> LookupEnvironment(std::u16string_view name) {
  {
    ProcessVariables& variables = Variables();
    std::lock_guard lock(variables.mutex);
    auto it = variables.values.find(FoldedCopy(name));
    // An entry holding nullopt ends the search as well: a removed variable must not reappear from
    // the layers below.
    if (it != variables.values.end()) return it->second;
  }
  if (std::optional<std::u16string> value = MachineVariable(name)) return value;
  // Unlike the two layers above, getenv distinguishes case on POSIX, so "path" does not find PATH.
  if (const char* host = std::getenv(ToUtf8(name).c_str())) return ToUtf16(host);
  return std::nullopt;
}

}  // namespace winplat

using namespace winplat;

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  std::optional<std::u16string> value = LookupEnvironment(name ? std::u16string_view(name) : u"");
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // Lets the caller tell a variable that was found from a missing one by the last error, whatever
  // length is returned.
  SetLastError(ERROR_SUCCESS);
  return CopyOut(std::u16string_view(*value), buffer, size);
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  std::optional<std::u16string> value = LookupEnvironment(ToUtf16(name));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  // Needs a name of its own because CopyOut gets a view into it. The size here counts UTF-8 bytes.
  std::string narrow = ToUtf8(*value);
  return CopyOut(std::string_view(narrow), buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::u16string key = FoldedCopy(name ? std::u16string_view(name) : u"");
  if (key.empty() || key.find(u'=') != key.npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ProcessVariables& variables = Variables();
  std::lock_guard lock(variables.mutex);
  // A null value is stored as nullopt, not erased; erasing would bring the machine's or host's
  // value back.
  variables.values[key] = value ? std::optional<std::u16string>(value) : std::nullopt;
  return TRUE;
}

// Works in one pass and does not expand the inserted values again. In "%NO%TEMP%" with NO unknown,
// "%NO%" is copied with both its signs, so the rest is plain text.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  std::u16string_view text = source ? std::u16string_view(source) : std::u16string_view();
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : text.npos;
    std::optional<std::u16string> value;
    // "%%" has no name between its signs, so it skips the lookup and is copied unchanged.
    if (close != text.npos && close > i + 1)
      value = LookupEnvironment(text.substr(i + 1, close - i - 1));
    if (value) {
      out += *value;
      i = close + 1;
    } else if (close != text.npos) {
      // An unknown name stays as it was written, its percent signs included.
      out.append(text.substr(i, close + 1 - i));
      i = close + 1;
    } else {
      out += text[i++];
    }
  }
  // Counts the terminator. With a null or too small destination nothing is written, and the caller
  // learns the size to allocate.
  DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (destination && size >= needed) CopyOut(std::u16string_view(out), destination, size);
  return needed;
}
