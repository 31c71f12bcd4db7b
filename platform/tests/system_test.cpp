/*
 * Checks what the version, processor, user name and known folder calls report on a ScopedMachine.
 * gtest builds a new fixture for each test, so each body runs with a machine of its own. Calls
 * that fill a structure or a buffer are tried with a good size and a short one, and the short one
 * must fail with ERROR_INSUFFICIENT_BUFFER.
 */
#include <windows.h>

#include <shlobj.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class System : public ::testing::Test {
 private:
  winplat::testing::ScopedMachine machine_;
};

TEST_F(System, VersionComesFromTheMachineAndNeedsAKnownStructureSize) {
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 10u);
  EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

  winplat::testing::SetWindowsVersion(5, 1, u"2600");
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 2600u);

  // One byte less than the plain structure matches neither accepted size, so the call must refuse
  // it.
  info.dwOSVersionInfoSize = sizeof info - 1;
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(System, SystemInfoDescribesTheHostProcessor) {
  SYSTEM_INFO native{}, info{};
  GetNativeSystemInfo(&native);
  GetSystemInfo(&info);
#if defined(__x86_64__)
  EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
#elif defined(__aarch64__)
  EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_ARM64);
#endif
  // On other processors than the two above, this agreement between the two calls is all that is
  // checked of the architecture.
  EXPECT_EQ(info.wProcessorArchitecture, native.wProcessorArchitecture);
  EXPECT_GE(native.dwNumberOfProcessors, 1u);
  EXPECT_GT(native.dwPageSize, 0u);
}

TEST_F(System, UserNameAsksForRoomWhenTheBufferIsShort) {
  DWORD size = 0;
  // The failing call still writes the size it needs, counted in characters with the terminator, so
  // more than 1 means a name that is not empty.
  EXPECT_FALSE(GetUserNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_GT(size, 1u);
  // The filler makes sure that the terminator found at size - 1 was written by the call.
  std::u16string name(size, u'?');
  DWORD given = size;
  ASSERT_TRUE(GetUserNameW(name.data(), &given));
  EXPECT_EQ(given, size);
  EXPECT_EQ(name[size - 1], u'\0');
  WCHAR variable[256] = {};
  GetEnvironmentVariableW(u"USERNAME", variable, 256);
  EXPECT_EQ(std::u16string(name.c_str()), std::u16string(variable));
}

TEST_F(System, CommonDocumentsIsThePublicDocumentsFolder) {
  WCHAR path[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path),
            S_OK);
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\Public\\Documents");
  EXPECT_NE(GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0005, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
}

}  // namespace
