// The standard folders of the machine's drive C:. Internal to winplat.
#pragma once

#include <filesystem>
#include <string>

namespace winplat {

inline constexpr std::u16string_view kWindowsFolder = u"C:\\Windows";
inline constexpr std::u16string_view kSystemFolder = u"C:\\Windows\\System32";
inline constexpr std::u16string_view kPublicFolder = u"C:\\Users\\Public";

// The host folder of drive C:, laid out on first use for each machine root: Windows\System32,
// Users\Public and the user's profile with its private (0700) AppData\Local\Temp.
std::filesystem::path DriveC();

// The Windows user name of this process: the host user's.
std::u16string MachineUserName();

// C:\Users\<user> and the temp folder inside it.
std::u16string UserProfileFolder();
std::u16string DefaultTempFolder();

}  // namespace winplat
