/*
 * Checks what the plug-in answers to device capability queries: the returned HRESULT, the result
 * value and what is written to the output buffer. Each test runs on a simulated machine where the
 * plug-in is loaded from the driver folder, since it looks for its resource library beside itself.
 * Answers and buffers are filled with a marker before a call, so a value left alone can be told
 * from one that was written. The tests add the library, change the Windows version or move the
 * plug-in to reach the cases that depend on them.
 */
#include "ui_events.h"

#include "ui_module.h"
#include "unique_handle.h"
#include "winplat_testing/built_files.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/system.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <wide_string.h>

namespace {

namespace fs = std::filesystem;

// The value for a capability that is not supported. As the previous answer passed in, it makes the
// paper queries return 0 instead of handing it on.
constexpr DWORD kNone = static_cast<DWORD>(-1);
// A marker that none of the expected answers equals, so finding it afterwards proves that nothing
// was written.
constexpr DWORD kUntouched = 0xCDCDCDCD;

// The plug-in as a module file in the machine's driver folder, with or without the resource
// library beside it.
class DeviceCapabilities : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = machine_.Root() / "c" / "Windows" / "System32" / "spool" / "drivers" / "x64" / "3";
    fs::create_directories(folder_);
    // The built module is copied under the plug-in's installed name, then loaded by its Windows
    // path, which the simulated machine maps to this folder. PluginModule has to be set before a
    // query, as the plug-in finds its own folder through it.
    fs::copy_file(winplat::testing::BuiltFile(MODULE_FILE), folder_ / "TLV820UI.dll");
    PluginModule =
        LoadLibraryW(TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TLV820UI.dll"));
    ASSERT_NE(PluginModule, nullptr);
  }
  void TearDown() override { UniqueModule::CloseHeld(PluginModule); }
  // Copies the same built module under the library's name. The queries tested here need a module
  // that loads from there, not particular contents.
  void AddResourceLibrary() { fs::copy_file(winplat::testing::BuiltFile(MODULE_FILE), folder_ / "TLV820RC.dll"); }

  winplat::testing::ScopedMachine machine_;
  fs::path folder_;
};

TEST_F(DeviceCapabilities, FixedAnswers) {
  // dwOld is the answer so far. Some capabilities hand it on, as DC_PAPERS does with 7, and others
  // replace it, as DC_COLLATE turns 1 into 0. The extents pack two words, width in the low one:
  // 0x032001F4 is 0x01F4 = 500 and 0x0320 = 800 tenths of a millimetre.
  struct Case {
    WORD capability;
    DWORD dwOld;
    DWORD answer;
  } cases[] = {
      {DC_FIELDS, 0, 0x0281BD03},
      {DC_PAPERS, 7, 7},
      {DC_PAPERS, kNone, 0},
      {DC_PAPERSIZE, 3, 3},
      {DC_PAPERSIZE, kNone, 0},
      {DC_MINEXTENT, 0, 0x032001F4},  // 50.0 x 80.0 mm
      {DC_MAXEXTENT, 0, 0x03B60258},  // 60.0 x 95.0 mm
      {DC_BINS, 5, kNone},
      {DC_DUPLEX, 1, 1},
      {DC_SIZE, 0, 220},
      {DC_EXTRA, 0, 22088},
      {DC_VERSION, 0, 0x0401},
      {DC_DRIVER, 0, 21150},
      {DC_BINNAMES, 4, kNone},
      {DC_ENUMRESOLUTIONS, 2, 2},
      {DC_FILEDEPENDENCIES, 0, kNone},
      {DC_TRUETYPE, 0, 1},
      {DC_PAPERNAMES, 6, 6},
      {DC_ORIENTATION, 0, 90},
      {DC_COPIES, 0, 250},
      {DC_BINADJUST, 0, kNone},
      {DC_EMF_COMPLIANT, 0, kNone},
      {DC_DATATYPE_PRODUCED, 0, kNone},
      {DC_COLLATE, 1, 0},
      {DC_MANUFACTURER, 0, kNone},
      {DC_MODEL, 0, 0},
      {DC_PERSONALITY, 0, 0},
      {DC_PRINTRATE, 0, 0},
      {DC_PRINTRATEUNIT, 0, 1},
      {DC_PRINTERMEM, 0, 0},
      {DC_MEDIAREADY, 9, 9},
      {DC_STAPLE, 1, 0},
      {DC_PRINTRATEPPM, 0, 0},
      {DC_COLORDEVICE, 0, 1},
      {DC_MEDIATYPENAMES, 3, 0},
      {DC_MEDIATYPES, 3, 1},
      {0, 5, 0},
      {36, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability);
    DWORD result = kUntouched;
    EXPECT_EQ(GetDeviceCapability(c.capability, nullptr, c.dwOld, &result), S_OK);
    EXPECT_EQ(result, c.answer);
    // Without a place for the answer nothing is written.
    EXPECT_EQ(GetDeviceCapability(c.capability, nullptr, c.dwOld, nullptr), S_OK);
  }
}

TEST_F(DeviceCapabilities, OutputWordsOfNupAndMediaTypes) {
  // Two words although one is expected: the second must keep its marker, which shows that the call
  // writes a single DWORD.
  DWORD output[2] = {kUntouched, kUntouched};
  DWORD result = kUntouched;
  EXPECT_EQ(GetDeviceCapability(DC_MEDIATYPES, output, 0, &result), S_OK);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(output[0], 0u);
  EXPECT_EQ(output[1], kUntouched);

  // DC_NUP succeeds with its own code from Windows Vista on, with S_OK before.
  struct Case {
    DWORD major, minor;
    HRESULT hr;
  } cases[] = {{5, 1, S_OK}, {6, 0, 0x0004DC01}, {10, 0, 0x0004DC01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    // The version is set anew for each case, and the markers are restored so that an answer from
    // the case before cannot pass for a new one.
    winplat::testing::SetWindowsVersion(c.major, c.minor, TEXT("1000"));
    output[0] = kUntouched;
    result = kUntouched;
    EXPECT_EQ(GetDeviceCapability(DC_NUP, output, 0, &result), c.hr);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(output[0], 1u);
    // The success code depends on the version alone and is returned even when there is nowhere to
    // write.
    EXPECT_EQ(GetDeviceCapability(DC_NUP, nullptr, 0, nullptr), c.hr);
  }
}

TEST_F(DeviceCapabilities, NameQueriesWithABufferNeedTheResourceLibrary) {
  const WORD names[] = {DC_BINNAMES, DC_PAPERNAMES, DC_MEDIAREADY};
  WCHAR output[64 * 24];
  for (WORD capability : names) {
    SCOPED_TRACE(capability);
    output[0] = TEXT('x');
    DWORD result = kUntouched;
    // Without the library the call still succeeds, but it leaves both the result and the buffer
    // alone, so S_OK by itself does not mean there is an answer.
    EXPECT_EQ(GetDeviceCapability(capability, output, 4, &result), S_OK);
    EXPECT_EQ(result, kUntouched);
    EXPECT_EQ(output[0], TEXT('x'));
  }
  // The library arrives after the first round of queries has failed to find it, so the second
  // round also shows that the failure is not remembered.
  AddResourceLibrary();
  for (WORD capability : names) {
    SCOPED_TRACE(capability);
    DWORD result = kUntouched;
    EXPECT_EQ(GetDeviceCapability(capability, output, 4, &result), S_OK);
    EXPECT_EQ(result, capability == DC_BINNAMES ? kNone : 4u);
    EXPECT_EQ(output[0], TEXT('x'));  // the names are the core's
  }
}

TEST_F(DeviceCapabilities, ALibraryPathThatDoesNotFitIsNeverCut) {
  // The plug-in in a folder whose path and "TLV820RC.dll" come to 256 characters, one more
  // than fit: cut, the path would name "TLV820RC.dl", which is there.
  const WideString base = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
  // The base path has 40 characters, so 203 letters and a backslash bring it to 244. The library's
  // 12-character name makes 256, while the name cut by one letter makes 255.
  const WideString deep = base + WideString(244 - base.size() - 1, TEXT('d')) + TEXT("\\");
  ASSERT_EQ(deep.size(), 244u);
  const fs::path host = folder_ / std::string(244 - base.size() - 1, 'd');
  fs::create_directories(host);
  // The short name keeps the plug-in's own path at 249 characters, so that only the library's path
  // is too long.
  fs::copy_file(winplat::testing::BuiltFile(MODULE_FILE), host / "u.dll");
  fs::copy_file(winplat::testing::BuiltFile(MODULE_FILE), host / "TLV820RC.dl");
  // The copy that SetUp loaded is released before the handle is replaced. TearDown then closes the
  // new one.
  UniqueModule::CloseHeld(PluginModule);
  PluginModule = LoadLibraryW((deep + TEXT("u.dll")).c_str());
  ASSERT_NE(PluginModule, nullptr);

  WCHAR output[64];
  DWORD result = kUntouched;
  EXPECT_EQ(GetDeviceCapability(DC_PAPERNAMES, output, 4, &result), S_OK);
  // Had the module with the cut name been loaded, the result would be 4, as it is with the library
  // in place. The marker shows that the path was given up instead.
  EXPECT_EQ(result, kUntouched);
}

}  // namespace
