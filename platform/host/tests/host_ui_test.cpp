// The printer core's UI side with the tests' fake plug-in: the session, the core's helpers,
// compstui, and the spooler calls that reach the plug-in.
#include "fake_ui.h"
#include "printer_core/printer_ui.h"
#include "ui_core_helpers.h"

#include <compstui.h>
#include <objbase.h>
#include <winspool.h>
#include <winddiui.h>

#include <future>
#include <gtest/gtest.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/sheets.h>
#include <winplat_testing/spooler.h>

namespace {

using namespace printer_core;
using winplat::testing::SheetButton;

// Runs the printer UI host against a fake plug-in that logs the calls it gets. The HostUi fixture
// adds a printer to a scoped machine, loads the plug-in and installs it; the tests then go in
// through spooler calls, or directly through UiSession and FeatureHelper, and compare results with
// the log in FakeUi() and the records of ReadUiRecords(). Both outlive a single test, so SetUp
// clears them first. A sheet blocks its caller until it closes, so it is shown on a second thread
// while the test thread finds it and presses a button.
constexpr DWORD kFakePrivateSize = 16;

// GetModuleHandleW finds a library that is already in the process and does not load it, so
// FakeUI.dll must be mapped before this runs. With a null handle GetModuleFileNameW would give the
// executable's path instead.
std::u16string FakeLibraryPath() {
  WCHAR path[1024] = {};
  GetModuleFileNameW(GetModuleHandleW(u"FakeUI.dll"), path, 1024);
  return path;
}

class HostUi : public ::testing::Test {
 protected:
  // The log and the records are cleared before the plug-in loads, so anything they hold later
  // comes from this test. A failed load ends SetUp before the install and skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    FakeUi() = FakeUiLog{};
    ClearUiRecords();
    winplat::testing::AddPrinter({});
    std::string error;
    driver_ = std::shared_ptr<UiDriver>(UiDriver::Load(FakeLibraryPath(), &error));
    ASSERT_TRUE(driver_) << error;
    // The lambda ignores the printer name, so each printer gets this one driver. Its copy of the
    // shared pointer keeps the driver loaded for as long as the lambda exists.
    InstallPrinterUi([driver = driver_](const std::u16string&) { return driver; });
  }
  // Also runs after the test that has already called RemovePrinterUi itself, so a second removal
  // must do no harm.
  void TearDown() override { RemovePrinterUi(); }

  // The access asked for decides whether a sheet may store its result: with PRINTER_ACCESS_USE the
  // plug-in sees DM_NOPERMISSION. The caller closes the handle.
  HANDLE Open(ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults = {.DesiredAccess = access};
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"V820"), &printer, &defaults));
    return printer;
  }

  // The printer's default DEVMODE as stored, or empty.
  static std::vector<BYTE> StoredDefault() {
    HANDLE printer = nullptr;
    OpenPrinterW(const_cast<LPWSTR>(u"V820"), &printer, nullptr);
    DWORD needed = 0;
    // The first call has no buffer and serves to learn the size. If the printer did not open,
    // needed stays 0 and the result is empty.
    GetPrinterW(printer, 8, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    std::vector<BYTE> stored;
    if (needed && GetPrinterW(printer, 8, buffer.data(), needed, &needed)) {
      const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode;
      if (dm != nullptr) {
        const auto* bytes = reinterpret_cast<const BYTE*>(dm);
        // Takes the public part and the private bytes behind it, so the result can be compared
        // whole with a buffer that DocumentPropertiesW filled.
        stored.assign(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
      }
    }
    ClosePrinter(printer);
    return stored;
  }

  // Shows the document sheet on a UI thread of its own and presses `button`; the answer of
  // DocumentPropertiesW.
  LONG DocumentSheet(HANDLE printer, SheetButton button, std::vector<BYTE>& out) {
    // Zero filled, so that a dmSize of 0 afterwards shows the call wrote nothing.
    out.assign(sizeof(DEVMODEW) + kFakePrivateSize, 0);
    // std::launch::async is needed: a deferred call would not start until get(), and the wait for
    // the sheet below would find none.
    auto answer = std::async(std::launch::async, [&] {
      return DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
                                 nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    });
    HWND sheet = winplat::testing::WaitForSheet(u"V820 Printing Preferences");
    EXPECT_TRUE(sheet);
    if (sheet) {
      const winplat::testing::SheetInfo info = winplat::testing::ReadSheet(sheet);
      EXPECT_EQ(info.pages.size(), 1u);
      if (!info.pages.empty()) {
        EXPECT_EQ(info.pages[0].title, u"Fake settings");
      }
      winplat::testing::PressSheetButton(sheet, button);
    }
    // Waits for the sheet to close. The other thread writes into out, so callers may look at it
    // only after this.
    return answer.get();
  }

  // Declared before driver_, so the machine exists before the driver is loaded and is destroyed
  // after the fixture's reference to it is gone.
  winplat::testing::ScopedMachine machine_;
  std::shared_ptr<UiDriver> driver_;
};

TEST_F(HostUi, SessionStartsThePluginWithTheCoresHelpersAndCompstui) {
  HANDLE printer = Open(PRINTER_ALL_ACCESS);
  // The starting point for the two checks below: the library comes with the session and goes with
  // it.
  EXPECT_EQ(GetModuleHandleW(u"COMPSTUI.DLL"), nullptr);
  {
    // The block ends the session while the printer is still open, so that the release can be
    // checked after it.
    std::string error;
    std::unique_ptr<UiSession> session = UiSession::Start(*driver_, printer, u"V820", &error);
    ASSERT_TRUE(session) << error;
    EXPECT_NE(GetModuleHandleW(u"COMPSTUI.DLL"), nullptr);
    EXPECT_EQ(FakeUi().liveObjects, 1);
    // The order counts too: the signature is asked for before the helper interfaces.
    EXPECT_EQ(FakeUi().getInfoModes,
              (std::vector<DWORD>{OEMGI_GETSIGNATURE, OEMGI_GETREQUESTEDHELPERINTERFACES}));
    EXPECT_EQ(FakeUi().published, (std::vector<std::string>{"driver ui", "core helper"}));
    EXPECT_EQ(FakeUi().devModeModes, (std::vector<DWORD>{OEMDM_SIZE, OEMDM_DEFAULT}))
        << "no default is stored yet, so nothing is merged";
    EXPECT_EQ(session->PrivateSize(), kFakePrivateSize);
    EXPECT_EQ(session->DevMode().Public()->dmDriverExtra, kFakePrivateSize);
    EXPECT_EQ(std::u16string(session->DevMode().Public()->dmDeviceName), u"V820");
    EXPECT_EQ(session->DevMode().Public()->dmCopies, 1);
  }
  EXPECT_EQ(FakeUi().liveObjects, 0);
  EXPECT_EQ(GetModuleHandleW(u"COMPSTUI.DLL"), nullptr) << "freed with the session";
  ClosePrinter(printer);

  std::string error;
  EXPECT_FALSE(UiDriver::Load(u"C:\\Windows\\System32\\missing.dll", &error));
  EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
  WCHAR compstui[1024] = {};
  // Loaded by hand because the session has freed it. It serves as a library that loads but has no
  // DllGetClassObject, a different failure from the missing file above.
  HMODULE strings = LoadLibraryW(u"COMPSTUI.DLL");
  ASSERT_TRUE(strings);
  GetModuleFileNameW(strings, compstui, 1024);
  EXPECT_FALSE(UiDriver::Load(compstui, &error)) << "a library without a class object";
  EXPECT_NE(error.find("DllGetClassObject"), std::string::npos) << error;
  FreeLibrary(strings);
}

TEST_F(HostUi, FeatureHelperReadsAndWritesTheEditedDevmode) {
  DEVMODEW dm = {.dmSize = sizeof(DEVMODEW)};
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmDuplex = DMDUP_HORIZONTAL;
  dm.dmColor = DMCOLOR_MONOCHROME;
  // The helper works on dm itself and not on a copy; the checks below read its writes straight
  // from dm.
  FeatureHelper helper(&dm);
  PCSTR* features = nullptr;
  DWORD count = 0;
  ASSERT_EQ(helper.EnumFeatures(&features, &count), S_OK);
  ASSERT_EQ(count, CoreFeatures().size());
  // The helper must list features and options in the order of CoreFeatures(), as both are compared
  // by position.
  for (DWORD i = 0; i < count; ++i) {
    const CoreFeature& feature = CoreFeatures()[i];
    EXPECT_STREQ(features[i], feature.keyword);
    PCSTR* options = nullptr;
    DWORD optionCount = 0;
    ASSERT_EQ(helper.EnumOptions(feature.keyword, &options, &optionCount), S_OK);
    EXPECT_EQ(std::vector<std::string>(options, options + optionCount),
              std::vector<std::string>(feature.options.begin(), feature.options.end()));
  }
  EXPECT_EQ(ReadUiRecords().enumFeaturesCalls, 1);

  struct Case {
    const char* feature;
    const char* option;  // the current option, or null for E_INVALIDARG
  };
  // dm has no paper size set, yet PaperSize reads as CR80. InputBin has no option to report and
  // gives E_INVALIDARG.
  const Case current[] = {{"RESDLL", "UniresDLL"},  {"Orientation", "PORTRAIT"},
                          {"Duplex", "HORIZONTAL"}, {"ColorMode", "Mono"},
                          {"PaperSize", "CR80"},    {"InputBin", nullptr}};
  for (const Case& c : current) {
    PCSTR option = nullptr;
    const HRESULT result = helper.GetOption(nullptr, 0, c.feature, &option);
    if (c.option == nullptr) {
      EXPECT_EQ(result, E_INVALIDARG) << c.feature;
    } else {
      ASSERT_EQ(result, S_OK) << c.feature;
      EXPECT_STREQ(option, c.option) << c.feature;
    }
  }

  // The push of a duplex landscape colour job: ColorMode's option is not known by keyword.
  const PRINT_FEATURE_OPTION push[] = {
      {"Duplex", "VERTICAL"}, {"Orientation", "LANDSCAPE_CC90"}, {"ColorMode", ""}};
  // Both start at 9, so the 2 and 0 expected below prove that the call filled them in.
  DWORD written = 9;
  DWORD result = 9;
  ASSERT_EQ(helper.SetOptions(nullptr, 0, FALSE, push, 3, &written, &result), S_OK);
  // Three pairs went in, but ColorMode's empty option is not counted as written.
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(dm.dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME) << "an empty option keyword leaves the feature";
  EXPECT_EQ(ReadUiRecords().setOptions,
            (std::vector<std::vector<FeatureOptionPair>>{
                {{"Duplex", "VERTICAL"}, {"Orientation", "LANDSCAPE_CC90"}, {"ColorMode", ""}}}));

  // An unknown option refuses the whole call; every pair is still recorded.
  const PRINT_FEATURE_OPTION unknown[] = {{"Duplex", "NONE"}, {"Orientation", "SIDEWAYS"}};
  EXPECT_EQ(helper.SetOptions(nullptr, 0, FALSE, unknown, 2, &written, &result), E_INVALIDARG);
  // Duplex comes before the bad pair, yet keeps VERTICAL from the previous call: a refused call
  // leaves no partial change.
  EXPECT_EQ(dm.dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(ReadUiRecords().setOptions.size(), 2u);
  EXPECT_EQ(helper.SetOptions(nullptr, 0, FALSE, nullptr, 0, &written, &result), E_INVALIDARG);

  // As the core may, the switch makes SetOptions change the paper too.
  SetOptionsChangesPaper(
      PaperChange{.paperSize = 9, .formName = u"A4", .width = 2100, .length = 2970});
  const PRINT_FEATURE_OPTION color[] = {{"ColorMode", "Color"}};
  EXPECT_EQ(helper.SetOptions(nullptr, 0, FALSE, color, 1, &written, &result), S_OK);
  // The switch is set outside the helper, so it is turned off before anything else calls
  // SetOptions.
  SetOptionsChangesPaper(std::nullopt);
  EXPECT_EQ(dm.dmColor, DMCOLOR_COLOR);
  // The call named ColorMode alone, so a caller has to reread the paper fields after SetOptions.
  // Lengths are in tenths of a millimetre: 2970 is 297 mm.
  EXPECT_EQ(dm.dmPaperSize, 9);
  EXPECT_EQ(std::u16string(dm.dmFormName), u"A4");
  EXPECT_EQ(dm.dmPaperLength, 2970);
}

TEST_F(HostUi, DocumentSheetOkMakesTheEditedDevmodeThePrintersDefault) {
  HANDLE printer = Open(PRINTER_ALL_ACCESS);
  std::vector<BYTE> out;
  ASSERT_EQ(DocumentSheet(printer, SheetButton::Ok, out), IDOK);
  const auto* edited = reinterpret_cast<const DEVMODEW*>(out.data());
  EXPECT_EQ(edited->dmCopies, 3);
  EXPECT_EQ(edited->dmDuplex, DMDUP_VERTICAL) << "the push reached the sheet's DEVMODE";
  EXPECT_EQ(edited->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(edited->dmColor, DMCOLOR_COLOR);
  EXPECT_EQ(out[sizeof(DEVMODEW) + 4], 7) << "the private part came back";
  // Byte for byte, private part included: what the caller gets is also what the printer keeps.
  EXPECT_EQ(StoredDefault(), out);

  const FakeUiLog& log = FakeUi();
  EXPECT_EQ(log.sheetFlags, 0u);
  EXPECT_EQ(log.orientationName, u"Orientation") << "COMPSTUI.DLL is loaded for the sheet";
  EXPECT_EQ(log.features.size(), CoreFeatures().size());
  EXPECT_EQ(log.pushResult, S_OK);
  // The false in each pair marks the document sheet; the device sheet logs true. The result is set
  // before DESTROY, while the sheet's handle still exists.
  EXPECT_EQ(log.reasons, (std::vector<std::pair<bool, WORD>>{{false, PROPSHEETUI_REASON_INIT},
                                                             {false, PROPSHEETUI_REASON_SET_RESULT},
                                                             {false, PROPSHEETUI_REASON_DESTROY}}));
  // The heap has to outlast the plug-in's last object, whose release may still use it.
  EXPECT_TRUE(log.heapAliveAtLastRelease);
  EXPECT_EQ(log.liveObjects, 0);
  const UiRecords records = ReadUiRecords();
  EXPECT_EQ(records.sheetCaptions, (std::vector<std::u16string>{u"V820 Printing Preferences"}));
  ASSERT_EQ(records.pages.size(), 1u);
  EXPECT_EQ(records.pages[0].templateId, static_cast<ULONG_PTR>(IDD_FAKE_DOCUMENT));
  EXPECT_EQ(records.pages[0].title, u"Fake settings");
  EXPECT_EQ(records.setResults, (std::vector<LONG_PTR>{CPSUI_OK}));

  // The next session starts from the stored default.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0),
            static_cast<LONG>(sizeof(DEVMODEW) + kFakePrivateSize));
  std::vector<BYTE> again(out.size(), 0);
  // Without DM_IN_PROMPT no sheet appears, so the call can run on the test's own thread. The 3
  // copies can come only from the stored default.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr,
                                reinterpret_cast<DEVMODEW*>(again.data()), nullptr, DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(again.data())->dmCopies, 3);
  ClosePrinter(printer);
}

TEST_F(HostUi, NothingIsStoredWithoutPermissionCancelOrTheApplyOfThePlugin) {
  struct Case {
    const char* name;
    ACCESS_MASK access;
    SheetButton button;
    // Makes the fake plug-in leave the sheet's result unset when OK is pressed.
    bool skipSetResult;
    LONG answer;
    DWORD flags;
  };
  // Without permission the caller still gets IDOK and the edited DEVMODE, but the printer's
  // default stays unset. When the plug-in sets no result, even the OK button ends as IDCANCEL.
  const Case cases[] = {
      {"no permission", PRINTER_ACCESS_USE, SheetButton::Ok, false, IDOK, DM_NOPERMISSION},
      {"cancel", PRINTER_ALL_ACCESS, SheetButton::Cancel, false, IDCANCEL, 0},
      {"no result set", PRINTER_ALL_ACCESS, SheetButton::Ok, true, IDCANCEL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole loop, so each case resets the log itself, and does so before
    // setting skipSetResult, which the reset would clear.
    FakeUi() = FakeUiLog{};
    FakeUi().skipSetResult = c.skipSetResult;
    HANDLE printer = Open(c.access);
    std::vector<BYTE> out;
    EXPECT_EQ(DocumentSheet(printer, c.button, out), c.answer);
    EXPECT_EQ(FakeUi().sheetFlags, c.flags);
    EXPECT_TRUE(StoredDefault().empty());
    if (c.answer == IDCANCEL) {
      EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmSize, 0) << "output untouched";
    }
    ClosePrinter(printer);
  }
}

TEST_F(HostUi, PrinterPropertiesShowsTheDeviceSheet) {
  HANDLE printer = Open(PRINTER_ALL_ACCESS);
  auto shown = std::async(std::launch::async, [&] { return PrinterProperties(nullptr, printer); });
  HWND sheet = winplat::testing::WaitForSheet(u"V820 Properties");
  EXPECT_TRUE(sheet);
  if (sheet) {
    const winplat::testing::SheetInfo info = winplat::testing::ReadSheet(sheet);
    ASSERT_EQ(info.pages.size(), 1u);
    EXPECT_EQ(info.pages[0].title, u"Fake device");
    winplat::testing::PressSheetButton(sheet, SheetButton::Cancel);
  }
  // TRUE although Cancel was pressed: the answer tells that the sheet was shown, not that it was
  // accepted.
  EXPECT_TRUE(shown.get());
  EXPECT_EQ(FakeUi().reasons.front(), std::make_pair(true, WORD{PROPSHEETUI_REASON_INIT}));
  EXPECT_EQ(FakeUi().reasons.back(), std::make_pair(true, WORD{PROPSHEETUI_REASON_DESTROY}));
  ClosePrinter(printer);
}

TEST_F(HostUi, DeviceCapabilitiesGoThroughThePluginWithTheSpoolersAnswerAsOld) {
  winplat::testing::SetPrinterPaperNames(u"V820", {u"Card", u"Long card"});
  // DC_PAPERNAMES uses 64 characters for each name, so two names need 128 and the second starts at
  // names + 64.
  WCHAR names[2 * 64] = {};
  EXPECT_EQ(DeviceCapabilitiesW(u"V820", nullptr, DC_PAPERNAMES, names, nullptr), 2);
  EXPECT_EQ(std::u16string(names + 64), u"Long card");
  EXPECT_EQ(DeviceCapabilitiesW(u"V820", nullptr, DC_COPIES, nullptr, nullptr), 250);
  EXPECT_EQ(DeviceCapabilitiesW(u"V820", nullptr, DC_BINS, nullptr, nullptr), -1);
  RemovePrinterUi();
  // The same query gave 250 above, so that answer depended on the installed UI.
  EXPECT_EQ(DeviceCapabilitiesW(u"V820", nullptr, DC_COPIES, nullptr, nullptr), -1);
}

TEST_F(HostUi, DriverAndPrinterEventsReachThePlugin) {
  EXPECT_EQ(RunDriverEvent(*driver_, DRIVER_EVENT_INITIALIZE), S_OK);
  EXPECT_EQ(RunPrinterEvent(*driver_, u"V820", PRINTER_EVENT_DELETE), S_OK);
  EXPECT_EQ(FakeUi().driverEvents, (std::vector<DWORD>{DRIVER_EVENT_INITIALIZE}));
  EXPECT_EQ(FakeUi().printerEvents,
            (std::vector<std::pair<std::u16string, INT>>{{u"V820", PRINTER_EVENT_DELETE}}));
  // Each event call must release the plug-in objects it made, as no session is left to do it.
  EXPECT_EQ(FakeUi().liveObjects, 0);
}

// Sheet routines of compstui's own failure paths.
std::vector<WORD>& Reasons() {
  // Shared by both routines and kept between calls, so each case clears it before showing its
  // sheet.
  static std::vector<WORD> reasons;
  return reasons;
}
// Refuses at INIT with a negative answer and accepts any later reason, which leaves DESTROY to be
// seen in the list.
LONG CALLBACK RefusingRoutine(PPROPSHEETUI_INFO info, LPARAM) {
  Reasons().push_back(info->Reason);
  return info->Reason == PROPSHEETUI_REASON_INIT ? -1 : 1;
}
LONG CALLBACK EmptyRoutine(PPROPSHEETUI_INFO info, LPARAM) {
  Reasons().push_back(info->Reason);
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    // Its address stands for a handle compstui never gave out. It must be refused both as the
    // target of a result and as the sheet itself, while the real handle answers with 0 pages.
    int foreign = 0;
    EXPECT_EQ(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT,
                                    reinterpret_cast<LPARAM>(&foreign), CPSUI_OK),
              -1);
    EXPECT_EQ(info->pfnComPropSheet(&foreign, CPSFUNC_GET_PAGECOUNT, 0, 0), -1);
    EXPECT_EQ(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 0);
  }
  return 1;
}

TEST(Compstui, SheetsWithoutPagesOrARefusedInitAreNotShown) {
  struct Case {
    PFNPROPSHEETUI routine;
    std::vector<WORD> reasons;
  };
  // A refused INIT goes straight to DESTROY. An accepted one without pages gets as far as the
  // header. Both end with DESTROY, where a routine can free what it made.
  const Case cases[] = {
      {RefusingRoutine, {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_DESTROY}},
      {EmptyRoutine,
       {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_DESTROY}},
  };
  for (const Case& c : cases) {
    Reasons().clear();
    // 5 is none of the CPSUI results, so the CPSUI_CANCEL expected below must have been written by
    // the failing call.
    DWORD result = 5;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, c.routine, 0, &result), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(Reasons(), c.reasons);
  }
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, nullptr), ERR_CPSUI_GETLASTERROR);
}

}  // namespace
