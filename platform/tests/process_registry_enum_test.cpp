// RegEnumValueW: order, the end, and Windows' sizing of names and data.
#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <string>

namespace winplat {
namespace {

// SetUp fills one key with four values, and the tests read them back by index with RegEnumValueW.
// Their order is fixed by SetUp and both tests rely on it: Zeta 0, alpha 1, the unnamed value 2,
// Count 3, so index 4 is the first past the end. Sizes go in as the room available and come out as
// the size used or needed.
class RegistryEnum : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\V820 Enum", &key_), ERROR_SUCCESS);
    Set(u"Zeta", u"C:\\z.exe");
    Set(u"alpha", u"");
    Set(u"", u"default");
    const DWORD number = 5;
    ASSERT_EQ(RegSetValueExW(key_, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof number),
              ERROR_SUCCESS);
    Set(u"Zeta", u"C:\\zz.exe");  // changed in place: keeps its index
  }
  void TearDown() override { RegCloseKey(key_); }
  void Set(const char16_t* name, std::u16string value) {
    // The size is in bytes and includes the NUL, so even an empty string is stored as 2 bytes.
    ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * 2)),
              ERROR_SUCCESS);
  }

  // TearDown runs before the members are destroyed, so the key is closed while its machine still
  // exists.
  testing::ScopedMachine machine_;
  HKEY key_ = nullptr;
};

TEST_F(RegistryEnum, ListsValuesInTheOrderFirstSetThenNoMoreItems) {
  const std::u16string names[] = {u"Zeta", u"alpha", u"", u"Count"};
  const DWORD types[] = {REG_SZ, REG_SZ, REG_SZ, REG_DWORD};
  // "C:\zz.exe" has 9 characters, and with the NUL 10 times 2 bytes gives 20; "default" gives 8
  // times 2, or 16. The 20 also shows that the changed value is the one read.
  const DWORD sizes[] = {20, 2, 16, 4};
  for (DWORD i = 0; i < 4; ++i) {
    WCHAR name[32];
    // The call overwrites both sizes, so they are set to the full room again for each value.
    DWORD nameSize = 32, type = 0, size = 64;
    BYTE data[64];
    ASSERT_EQ(RegEnumValueW(key_, i, name, &nameSize, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), names[i]);
    // The room passed in counts the NUL, but the length returned does not.
    EXPECT_EQ(nameSize, names[i].size());
    EXPECT_EQ(type, types[i]);
    EXPECT_EQ(size, sizes[i]);
  }
  WCHAR name[32];
  DWORD nameSize = 32;
  EXPECT_EQ(RegEnumValueW(key_, 4, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryEnum, ShortBuffersAndBadCalls) {
  struct Case {
    const char* what;
    DWORD index, nameRoom, dataRoom;
    bool withData;
    LSTATUS status;
    DWORD nameSizeAfter, dataSizeAfter;
  } cases[] = {
      // The name needs its NUL: 4 characters need room for 5.
      {"name exactly without NUL", 0, 4, 64, true, ERROR_MORE_DATA, 4, 64},
      {"name with NUL", 0, 5, 64, true, ERROR_SUCCESS, 4, 20},
      {"data one byte short", 0, 5, 19, true, ERROR_MORE_DATA, 4, 20},
      {"size only", 0, 5, 0, false, ERROR_SUCCESS, 4, 20},
      {"empty name in room of one", 2, 1, 64, true, ERROR_SUCCESS, 0, 16},
      {"past the end", 9, 5, 64, true, ERROR_NO_MORE_ITEMS, 5, 64},
  };
  // The two kinds of ERROR_MORE_DATA differ: when the name is too short the data size stays at 64,
  // but when the data is too short it becomes the 20 bytes needed. Past the end, both sizes stay
  // as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WCHAR name[32];
    BYTE data[64];
    DWORD nameSize = c.nameRoom, size = c.dataRoom;
    EXPECT_EQ(RegEnumValueW(key_, c.index, name, &nameSize, nullptr, nullptr,
                            c.withData ? data : nullptr, &size),
              c.status);
    EXPECT_EQ(nameSize, c.nameSizeAfter);
    EXPECT_EQ(size, c.dataSizeAfter);
  }
  WCHAR name[8];
  DWORD nameSize = 8, size = 4;
  BYTE data[4];
  EXPECT_EQ(RegEnumValueW(key_, 0, nullptr, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  // Data without a size pointer is refused, since the call could not know how much room there is.
  EXPECT_EQ(RegEnumValueW(key_, 0, name, &nameSize, nullptr, nullptr, data, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumValueW(nullptr, 0, name, &nameSize, nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
  // The same key is opened with the right to set values only; reading them needs the query right,
  // so the listing is refused although the handle is valid.
  HKEY setOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\V820 Enum", 0, KEY_SET_VALUE, &setOnly),
            ERROR_SUCCESS);
  EXPECT_EQ(RegEnumValueW(setOnly, 0, name, &nameSize, nullptr, nullptr, nullptr, &size),
            ERROR_ACCESS_DENIED);
  RegCloseKey(setOnly);
  // A key without values, and a root, have no items.
  EXPECT_EQ(RegEnumValueW(HKEY_LOCAL_MACHINE, 0, name, &nameSize, nullptr, nullptr, nullptr, &size),
            ERROR_NO_MORE_ITEMS);
}

}  // namespace
}  // namespace winplat
