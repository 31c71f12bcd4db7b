// GetVersionExW from the machine's registry; the processor from the host.
#include <winplat/errors.h>
#include <winplat/registry.h>
#include <winplat/strings.h>
#include <winplat/system.h>
#include <winplat/wide_crt.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace {

constexpr const WCHAR* kVersionKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The initial values are the fallbacks for whatever the registry does not supply.
struct MachineVersion {
  DWORD major = 10;
  DWORD minor = 0;
  DWORD build = 19045;
  WCHAR servicePack[128] = {};
};

DWORD ReadDword(HKEY key, const WCHAR* name, DWORD fallback) {
  DWORD value = 0, type = 0, size = sizeof value;
  LSTATUS status =
      RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  // Type and size must both match, or a value of another kind would be read as a number.
  return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : fallback;
}

// Fills `text` (count characters) from a REG_SZ value; leaves it as it is otherwise.
void ReadText(HKEY key, const WCHAR* name, WCHAR* text, DWORD count) {
  WCHAR value[128] = {};
  // Holding back one WCHAR keeps the last unit 0, so the text stays terminated even if the stored
  // data has no terminator.
  DWORD type = 0, size = sizeof value - sizeof(WCHAR);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ)
    lstrcpynW(text, value, static_cast<int>(count));
}

MachineVersion ReadMachineVersion() {
  MachineVersion version;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return version;
  version.major = ReadDword(key, u"CurrentMajorVersionNumber", version.major);
  version.minor = ReadDword(key, u"CurrentMinorVersionNumber", version.minor);
  WCHAR build[16] = {};
  ReadText(key, u"CurrentBuildNumber", build, 16);
  // The build number is stored as text; if it is missing or empty, the default stays.
  if (build[0]) version.build = static_cast<DWORD>(_wtoi(build));
  ReadText(key, u"CSDVersion", version.servicePack, 128);
  RegCloseKey(key);
  return version;
}

WORD HostArchitecture() {
  utsname host{};
  if (::uname(&host) != 0) return PROCESSOR_ARCHITECTURE_UNKNOWN;
  std::string_view machine = host.machine;
  if (machine == "x86_64") return PROCESSOR_ARCHITECTURE_AMD64;
  if (machine == "aarch64") return PROCESSOR_ARCHITECTURE_ARM64;
  // Matches i386 through i686: four characters, an 'i', any one character, then "86".
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
    return PROCESSOR_ARCHITECTURE_INTEL;
  if (machine.starts_with("arm")) return PROCESSOR_ARCHITECTURE_ARM;
  return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  // The caller sets the size field to say which structure it passed. It must match one of the two,
  // because it decides whether the extended fields below may be written.
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Read afresh on each call, so registry changes show up without a restart.
  MachineVersion version = ReadMachineVersion();
  info->dwMajorVersion = version.major;
  info->dwMinorVersion = version.minor;
  info->dwBuildNumber = version.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // Copies the whole fixed array, so servicePack must be at least as large as szCSDVersion.
  std::memcpy(info->szCSDVersion, version.servicePack, sizeof info->szCSDVersion);
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
    ex->wServicePackMajor = 0;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  *info = SYSTEM_INFO{};
  info->wProcessorArchitecture = HostArchitecture();
  info->dwPageSize = static_cast<DWORD>(::sysconf(_SC_PAGESIZE));
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFF);
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 on failure, so the count falls back to 1.
  info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  // One bit per processor: 4 gives (1 << 4) - 1 = 0xF. From 64 up the mask is all ones, since
  // shifting a 64-bit value by 64 is undefined.
  info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 64
                                    ? ~DWORD_PTR{0}
                                    : (DWORD_PTR{1} << info->dwNumberOfProcessors) - 1;
  info->dwProcessorType = info->wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? 8664 : 0;
  info->dwAllocationGranularity = 0x10000;
  info->wProcessorLevel = 6;
}

// Reports the host's own values, with no separate view for emulated processes.
void GetSystemInfo(LPSYSTEM_INFO info) {
  GetNativeSystemInfo(info);
}
