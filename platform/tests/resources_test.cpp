/*
 * Checks that resources are looked up in the right module: the test program, a library with
 * resources, a library that merely depends on it, and one loaded at run time. The linked libraries
 * report their own handles through exported functions, and Text turns a find, load, lock and size
 * sequence into a string to compare. Failures are told apart by the last error, which is cleared
 * before the failing call so that an old code can't pass for the expected one.
 */
#include <windows.h>
#include <afxwin.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <string>

extern "C" HMODULE ResourceModuleHandle();
extern "C" HMODULE PlainModuleHandle();
// Asks for the resource library's handle from inside the plain library, to show that the answer
// depends on where the code lives and not on who calls it.
extern "C" HMODULE ItsDependencysHandle();

namespace {

class Resources : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// A missing resource gives "(none)", which keeps it apart from an empty one, which gives "". The
// length comes from SizeofResource because resource bytes need not end in a null.
std::string Text(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const HRSRC found = FindResourceW(module, name, type);
  if (!found) return "(none)";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return std::string(bytes, SizeofResource(module, found));
}

// Program and library both carry a DAT resource 7 with different text, so a lookup in the wrong
// module shows up as the wrong string. A null module means the program.
TEST_F(Resources, EachModuleFindsItsOwnResources) {
  const HMODULE library = ResourceModuleHandle();
  const HMODULE program = AfxGetResourceHandle();
  ASSERT_NE(library, nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_NE(library, program);
  EXPECT_EQ(ItsDependencysHandle(), library);
  EXPECT_EQ(Text(library, MAKEINTRESOURCEW(7), TEXT("DAT")), "seven of the module");
  EXPECT_EQ(Text(program, MAKEINTRESOURCEW(7), TEXT("DAT")), "seven of the program");
  EXPECT_EQ(Text(nullptr, MAKEINTRESOURCEW(7), TEXT("DAT")), "seven of the program");
}

// The handle is used again after FreeLibrary on purpose: it must be refused, not looked up in
// stale data.
TEST_F(Resources, ALoadedLibraryIsReadUntilItIsFreed) {
  const HMODULE library = LoadLibraryW(TEXT("winplat_resonly"));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(Text(library, TEXT("LOGO"), TEXT("PNG")), "a picture");
  ASSERT_TRUE(FreeLibrary(library));
  SetLastError(0);
  EXPECT_EQ(FindResourceW(library, TEXT("LOGO"), TEXT("PNG")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// An id may be given as a number or as "#7", but a plain "7" is a string name and matches no id.
// String names and types match in any letter case.
TEST_F(Resources, NamesAndTypesAreIdsOrStrings) {
  const HMODULE library = ResourceModuleHandle();
  struct Case {
    const char* what;
    LPCWSTR name;
    LPCWSTR type;
    std::string text;
  } cases[] = {
      {"integer name, string type", MAKEINTRESOURCEW(7), TEXT("DAT"), "seven of the module"},
      {"#n names id n", TEXT("#7"), TEXT("dat"), "seven of the module"},
      {"string name, any case", TEXT("logo"), TEXT("Png"), "a picture"},
      {"integer type", MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(5), "a dialog template"},
      {"an empty resource", MAKEINTRESOURCEW(8), TEXT("DAT"), ""},
      {"a string is not an id", TEXT("7"), TEXT("DAT"), "(none)"},
      {"an id is not a string", MAKEINTRESOURCEW(100), TEXT("#6"), "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(library, c.name, c.type), c.text) << c.what;
}

// The error names the level at which the search stopped: no resources in the module at all, no
// such type, or a known type without that name.
TEST_F(Resources, MissingResourcesSayWhatIsMissing) {
  const HMODULE library = ResourceModuleHandle();
  struct Case {
    const char* what;
    HMODULE module;
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  } cases[] = {
      {"no such type", library, MAKEINTRESOURCEW(7), TEXT("BMP"), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"no such name", library, MAKEINTRESOURCEW(9), TEXT("DAT"), ERROR_RESOURCE_NAME_NOT_FOUND},
      // Its dependency's table is not its own.
      {"module without resources", PlainModuleHandle(), MAKEINTRESOURCEW(7), TEXT("DAT"),
       ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

// A found resource stays tied to the module it was found in. Given the program's handle instead,
// loading fails and the size is 0.
TEST_F(Resources, AResourceIsLoadedOnlyThroughItsOwnModule) {
  const HMODULE library = ResourceModuleHandle();
  const HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(7), TEXT("DAT"));
  ASSERT_NE(found, nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadResource(AfxGetResourceHandle(), found), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SizeofResource(AfxGetResourceHandle(), found), 0u);
  EXPECT_EQ(LoadResource(library, nullptr), nullptr);
  // Null passes through, so a chain of load and lock after a failed find ends in null.
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace
