/*
 * Loads, looks up and frees a small library through the Windows module calls and checks handles,
 * names, error codes and DllMain calls. DllMain appends to DllEvents, which lives in another
 * library, so the detach entry can be read after the unload. SetUp clears that list and the
 * refusal flag. Tests have to free what they load: a library still loaded would not attach again
 * in the next test.
 */
#include "core/text.h"
#include "files/paths.h"
#include "modules/module_info.h"
#include "modules_probe.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <unistd.h>

#include <filesystem>

namespace winplat {
namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kLibrary = u"winplat_modtest.dll";

// The returned length excludes the NUL. A failed call returns 0 and so gives an empty string.
std::u16string FileName(HMODULE module) {
  WCHAR buffer[1024];
  DWORD length = GetModuleFileNameW(module, buffer, 1024);
  return std::u16string(buffer, length);
}

// FARPROC's own type differs from the export's; the cast goes by way of void*.
template <class Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class Modules : public ::testing::Test {
 protected:
  void SetUp() override {
    DllEvents().clear();
    RefuseAttach() = false;
  }
  // The link names the running binary whatever the working directory is.
  fs::path ProgramFolder() const { return fs::read_symlink("/proc/self/exe").parent_path(); }
  testing::ScopedMachine machine_;
};

TEST_F(Modules, DllMainSeesTheFirstLoadAndTheLastFree) {
  HMODULE module = LoadLibraryW(kLibrary);  // a bare name: found in the program's folder
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(DllEvents(), (std::vector<DllEvent>{{module, DLL_PROCESS_ATTACH}}));
  // Raises the load count to 2 without another DllMain call. GetModuleHandleW below does not
  // count, so two frees are enough.
  EXPECT_EQ(LoadLibraryW(u"WINPLAT_MODTEST"), module);  // ".dll" added, letter case free
  EXPECT_EQ(GetModuleHandleW(kLibrary), module);
  EXPECT_EQ(DllEvents().size(), 1u);

  // The count goes from 2 to 1 and the library stays; the next free takes it to 0 and detaches.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(DllEvents().size(), 1u);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(DllEvents(),
            (std::vector<DllEvent>{{module, DLL_PROCESS_ATTACH}, {module, DLL_PROCESS_DETACH}}));
  EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // The handle went stale with the unload, so one free too many is reported, not ignored.
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Modules, ARefusedAttachFailsTheLoad) {
  // Has to be set before the load, as DllMain reads it during the attach.
  RefuseAttach() = true;
  EXPECT_EQ(LoadLibraryW(kLibrary), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  // A refused attach is followed by a detach call before the library is dropped, hence two events.
  ASSERT_EQ(DllEvents().size(), 2u);
  EXPECT_EQ(DllEvents()[0].reason, static_cast<DWORD>(DLL_PROCESS_ATTACH));
  EXPECT_EQ(DllEvents()[1].reason, static_cast<DWORD>(DLL_PROCESS_DETACH));
  EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr);
}

TEST_F(Modules, ExportsByName) {
  HMODULE module = LoadLibraryA("winplat_modtest.dll");
  ASSERT_NE(module, nullptr);
  auto answer = Export<int (*)()>(module, "Answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  auto ownHandle = Export<HMODULE (*)()>(module, "OwnHandle");
  ASSERT_NE(ownHandle, nullptr);
  // OwnHandle looks itself up without raising the count, so the single FreeLibrary at the end
  // still balances the load.
  EXPECT_EQ(ownHandle(), module);

  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // A library the module depends on is not the module.
  EXPECT_EQ(GetProcAddress(module, "CloseHandle"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(Modules, FileNamesAreWindowsPaths) {
  HMODULE module = LoadLibraryW(kLibrary);
  ASSERT_NE(module, nullptr);
  const fs::path host = ProgramFolder() / "winplat_modtest.dll";
  const std::u16string name = FileName(module);
  EXPECT_EQ(name, WindowsPath(host));
  EXPECT_TRUE(name.starts_with(u"Z:\\"));
  std::optional<ModuleInfo> info = LookupModule(module);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->hostPath, host);

  // A buffer too small gets the name cut, a NUL, and the buffer's size.
  WCHAR small[8];
  EXPECT_EQ(GetModuleFileNameW(module, small, 8), 8u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Eight units hold seven characters and the NUL.
  EXPECT_EQ(std::u16string(small), name.substr(0, 7));
  char narrow[1024];
  EXPECT_EQ(GetModuleFileNameA(module, narrow, sizeof narrow), name.size());
  EXPECT_EQ(ToUtf16(narrow), name);
  EXPECT_TRUE(FreeLibrary(module));

  EXPECT_EQ(FileName(nullptr), WindowsPath(fs::read_symlink("/proc/self/exe")));
  // No module has this handle. The result is 0, unlike a cut name, which returns the buffer's
  // size.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1234), small, 8), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Modules, SearchReachesTheSystemFolder) {
  WCHAR system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  // The copy gets a name that is not used in the program's folder, so finding it shows that the
  // search went on to the system folder.
  fs::copy_file(ProgramFolder() / "winplat_modtest.dll", *HostPath(system) / "sysmod.dll");
  HMODULE module = LoadLibraryW(u"sysmod");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FileName(module), std::u16string(system) + u"\\sysmod.dll");
  EXPECT_TRUE(FreeLibrary(module));

  EXPECT_EQ(LoadLibraryW(u"no_such_library"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // A full path is not searched for elsewhere, yet a missing file gives the same error as an
  // unknown bare name.
  EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\missing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Modules, ModulesTheDynamicLinkerLoadedAreKnown) {
  HMODULE winplat = GetModuleHandleW(u"libwinplat.so");
  ASSERT_NE(winplat, nullptr);
  HMODULE fromAddress = nullptr;
  // With this flag the second argument is an address inside the module, not a name; any function
  // of the library will do.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCWSTR>(&CloseHandle), &fromAddress));
  EXPECT_EQ(fromAddress, winplat);
  EXPECT_TRUE(FileName(winplat).ends_with(u"\\libwinplat.so"));
  // Never unloaded: freeing it is accepted and changes nothing.
  EXPECT_TRUE(FreeLibrary(winplat));
  EXPECT_EQ(GetModuleHandleW(u"libwinplat.so"), winplat);
  // Null asks for the program itself, which is a module of its own beside the library.
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(GetModuleHandleW(nullptr), winplat);
}

}  // namespace
}  // namespace winplat
