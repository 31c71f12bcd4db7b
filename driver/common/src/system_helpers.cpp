/*
 * Independent helpers without shared state: they trim a path to its folder, convert wide text to
 * the OEM code page within a fixed buffer, and sort the processor and Windows version into small
 * numeric classes.
 */
#include "system_helpers.h"

namespace {

bool IsLowSurrogate(WCHAR c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

// Keeps the last separator: "C:\a\b.txt" becomes "C:\a\", and a bare file name becomes empty.
void CutPathToFolder(WCHAR* path) {
  if (!path) return;
  for (size_t i = wcslen(path); i > 0 && path[i - 1] != TEXT('\\') && path[i - 1] != TEXT('/'); --i)
    path[i - 1] = 0;
}

int WideToNarrow(char* narrow, const WCHAR* wide, int capacity) {
  if (!narrow || capacity <= 0) return 1;
  narrow[0] = 0;
  if (!wide) return 1;
  // The longest prefix of whole characters whose conversion leaves room for the terminator.
  const int length = lstrlenW(wide);
  // The conversion fails when the output does not fit, so the text is shortened one unit at a
  // time. With capacity 4, "abcdef" fails at 6, 5 and 4 units and succeeds at 3. A cut before a
  // low surrogate is skipped, since it would split a pair.
  for (int count = length; count > 0; --count) {
    if (count < length && IsLowSurrogate(wide[count])) continue;
    int n = WideCharToMultiByte(CP_OEMCP, 0, wide, count, narrow, capacity - 1, nullptr, nullptr);
    if (n > 0) {
      narrow[n] = 0;
      break;
    }
  }
  return 1;
}

int GetProcessorArchitecture() {
  OSVERSIONINFOEXW versionEx{};
  versionEx.dwOSVersionInfoSize = sizeof versionEx;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  DWORD platform;
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&versionEx))) {
    platform = versionEx.dwPlatformId;
  } else if (GetVersionExW(&version)) {
    platform = version.dwPlatformId;
  } else {
    return 0;
  }
  SYSTEM_INFO info{};
  using NativeSystemInfo = void(WINAPI*)(LPSYSTEM_INFO);
  // Looked up at run time, with GetSystemInfo as the fallback. The native call matters in a 32-bit
  // process on 64-bit Windows, where GetSystemInfo describes the emulated processor.
  HMODULE kernel = GetModuleHandleW(TEXT("kernel32.dll"));
  auto native =
      kernel ? reinterpret_cast<NativeSystemInfo>(GetProcAddress(kernel, "GetNativeSystemInfo"))
             : nullptr;
  if (native) {
    native(&info);
  } else {
    GetSystemInfo(&info);
  }
  if (platform != VER_PLATFORM_WIN32_NT) return 0;
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return 1;
    case PROCESSOR_ARCHITECTURE_IA64:
      return 2;
    default:
      return 0;
  }
}

// Version 6.0 gives 1, 6.1 and later 6.x give 2, and a failed query counts as 6.0.
int GetWindowsVersionClass() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return 1;
  if (version.dwMajorVersion < 6) return 0;
  if (version.dwMajorVersion > 6) return 3;
  return version.dwMinorVersion == 0 ? 1 : 2;
}
