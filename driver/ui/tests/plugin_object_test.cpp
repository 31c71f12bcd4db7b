// The plug-in's class object, its interface's answers, what it keeps of the core, and the
// libraries the module loads from its folder.
#include <windows.h>
#include <winddiui.h>
#include <winplat_testing/built_files.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ui_fixture.h"
#include "unique_handle.h"
#include <wide_string.h>

namespace ui_test {
namespace {

namespace fs = std::filesystem;

// A class ID that is not the plug-in's own, so a request for it has to end in
// CLASS_E_CLASSNOTAVAILABLE even when the interface asked for is a valid one.
constexpr CLSID kOtherClass = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};

// UiPluginTest hands each test a live object in plugin_, which alone makes canUnloadNow_ answer
// S_FALSE. Tests that count objects have to drop it first.
class PluginObjectTest : public UiPluginTest {
 protected:
  // The tests of the class object start with no plug-in object alive.
  void DropPlugin() {
    // The pointer is cleared along with the reference, so nothing later uses or releases an object
    // this fixture no longer holds.
    plugin_->Release();
    plugin_ = nullptr;
  }
};

// One request to the module's class object function. When `pointer` is false the call gets null in
// place of the output address.
struct ClassObjectCase {
  const char* name;
  const CLSID* clsid;
  const IID* riid;
  bool pointer;
  HRESULT result;
};

// The last row asks the right class for an interface of the plug-in object, which the factory does
// not have: E_NOINTERFACE, as distinct from the unknown class above it.
const ClassObjectCase kClassObjectCases[] = {
    {"NoPointer", &CLSID_OEMUI, &IID_IClassFactory, false, E_POINTER},
    {"OtherClass", &kOtherClass, &IID_IClassFactory, true, CLASS_E_CLASSNOTAVAILABLE},
    {"ClassFactory", &CLSID_OEMUI, &IID_IClassFactory, true, S_OK},
    {"Unknown", &CLSID_OEMUI, &IID_IUnknown, true, S_OK},
    {"PluginInterfaceIsNotTheFactorys", &CLSID_OEMUI, &IID_IPrintOemUI2, true, E_NOINTERFACE},
};

void PrintTo(const ClassObjectCase& c, std::ostream* out) {
  *out << c.name;
}

class ClassObjectTest : public PluginObjectTest,
                        public ::testing::WithParamInterface<ClassObjectCase> {};

TEST_P(ClassObjectTest, Answers) {
  const ClassObjectCase& c = GetParam();
  // A non-null start value shows that a failing call writes null itself; starting from null would
  // hide an output left untouched.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject_(*c.clsid, *c.riid, c.pointer ? &object : nullptr), c.result);
  // Without an output address `object` still holds the made-up value 1, which must not be used as
  // an interface.
  if (!c.pointer) return;
  if (FAILED(c.result)) {
    EXPECT_EQ(object, nullptr);
    return;
  }
  auto* unknown = static_cast<IUnknown*>(object);
  // A count of zero shows that the call handed out exactly one reference and that nothing else
  // keeps the factory alive.
  EXPECT_EQ(unknown->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Requests, ClassObjectTest, ::testing::ValuesIn(kClassObjectCases),
                         [](const auto& row) { return std::string(row.param.name); });

// One call of the factory's CreateInstance. `outer` asks for aggregation, `pointer` says whether
// an output address is passed.
struct CreateCase {
  const char* name;
  bool outer;
  const IID* riid;
  bool pointer;
  HRESULT result;
};

const CreateCase kCreateCases[] = {
    {"NoPointer", false, &IID_IPrintOemUI2, false, E_POINTER},
    {"Aggregation", true, &IID_IPrintOemUI2, true, CLASS_E_NOAGGREGATION},
    {"OtherInterface", false, &IID_IClassFactory, true, E_NOINTERFACE},
    {"CoreHelperIsNotOurs", false, &IID_IPrintCoreHelper, true, E_NOINTERFACE},
    {"Unknown", false, &IID_IUnknown, true, S_OK},
    {"PluginInterface", false, &IID_IPrintOemUI2, true, S_OK},
};

void PrintTo(const CreateCase& c, std::ostream* out) {
  *out << c.name;
}

class CreateInstanceTest : public PluginObjectTest,
                           public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateInstanceTest, CreatesAnObjectOnlyWhenItCanBeHanded) {
  const CreateCase& c = GetParam();
  // The fixture's object would keep the module in use and turn each S_OK expected from
  // canUnloadNow_ below into S_FALSE.
  DropPlugin();
  IClassFactory* factory = Factory();
  void* object = reinterpret_cast<void*>(1);
  // Any non-null outer object asks for aggregation, so the factory itself serves as one.
  EXPECT_EQ(factory->CreateInstance(c.outer ? reinterpret_cast<IUnknown*>(factory) : nullptr,
                                    *c.riid, c.pointer ? &object : nullptr),
            c.result);
  // The factory goes before the unload checks, so that they speak of the created object alone.
  factory->Release();
  if (FAILED(c.result)) {
    if (c.pointer) {
      EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(canUnloadNow_(), S_OK);  // nothing was left alive
    return;
  }
  auto* unknown = static_cast<IUnknown*>(object);
  void* plugin = nullptr;
  // A successful query adds a reference, making two on one object: the releases below therefore
  // return 1 and then 0, whichever interface the row asked for first.
  EXPECT_EQ(unknown->QueryInterface(IID_IPrintOemUI2, &plugin), S_OK);
  // `object` is reused as the output while `unknown` keeps the real pointer. It is non-null going
  // in, so the null afterwards was written by the failed query.
  EXPECT_EQ(unknown->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  EXPECT_EQ(static_cast<IUnknown*>(plugin)->Release(), 1u);
  EXPECT_EQ(unknown->Release(), 0u);
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Requests, CreateInstanceTest, ::testing::ValuesIn(kCreateCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Locks belong to the module and not to the factory that took them: two taken through the first
// factory outlive it and are undone through a second one. After one unlock a lock remains, so the
// answer is still S_FALSE; only the second unlock brings S_OK.
TEST_F(PluginObjectTest, UnloadsOnlyWithoutObjectsAndLocks) {
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  DropPlugin();
  EXPECT_EQ(canUnloadNow_(), S_OK);
  IClassFactory* factory = Factory();
  factory->LockServer(TRUE);
  factory->LockServer(TRUE);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  factory = Factory();
  factory->LockServer(FALSE);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  factory->LockServer(FALSE);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

struct GetInfoCase {
  const char* name;
  DWORD mode;
  DWORD size;
  bool buffer;
  bool neededPointer;
  HRESULT result;
  DWORD lastError;  // on failure
  DWORD value;      // on success
};

// A buffer larger than the value is accepted, one of 2 bytes is refused, and a null buffer fails
// like a short one even though its stated size of 4 would do. Modes without an answer and a
// missing size pointer give ERROR_INVALID_PARAMETER.
const GetInfoCase kGetInfoCases[] = {
    {"Signature", OEMGI_GETSIGNATURE, 4, true, true, S_OK, 0, 0x504E4350},
    {"Version", OEMGI_GETVERSION, 4, true, true, S_OK, 0, 21150},
    {"LargerBuffer", OEMGI_GETVERSION, 8, true, true, S_OK, 0, 21150},
    {"CoreHelperRequested", OEMGI_GETREQUESTEDHELPERINTERFACES, 4, true, true, S_OK, 0, 1},
    {"InterfaceVersion", OEMGI_GETINTERFACEVERSION, 4, true, true, E_FAIL, ERROR_INVALID_PARAMETER,
     0},
    {"PublisherInfo", OEMGI_GETPUBLISHERINFO, 4, true, true, E_FAIL, ERROR_INVALID_PARAMETER, 0},
    {"NoNeededSize", OEMGI_GETVERSION, 4, true, false, E_FAIL, ERROR_INVALID_PARAMETER, 0},
    {"TwoBytes", OEMGI_GETVERSION, 2, true, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 0},
    {"NoBuffer", OEMGI_GETSIGNATURE, 4, false, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 0},
};

void PrintTo(const GetInfoCase& c, std::ostream* out) {
  *out << c.name;
}

class GetInfoTest : public UiPluginTest, public ::testing::WithParamInterface<GetInfoCase> {};

TEST_P(GetInfoTest, Answers) {
  const GetInfoCase& c = GetParam();
  DWORD value[2] = {};
  DWORD needed = 0;
  // Cleared first, so that an error code left by an earlier call cannot pass for the one expected
  // here.
  SetLastError(0);
  const HRESULT result = plugin_->GetInfo(c.mode, c.buffer ? value : nullptr, c.size,
                                          c.neededPointer ? &needed : nullptr);
  EXPECT_EQ(result, c.result);
  // The needed size is 4 on failures too, unsupported modes included. It stays 0 only where its
  // address was not passed.
  EXPECT_EQ(needed, c.neededPointer ? 4u : 0u);
  if (SUCCEEDED(result))
    EXPECT_EQ(value[0], c.value);
  else
    EXPECT_EQ(GetLastError(), c.lastError);
  // The second element guards the first: with LargerBuffer 8 bytes are offered, yet only the 4 of
  // the value may be written.
  EXPECT_EQ(value[1], 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, GetInfoTest, ::testing::ValuesIn(kGetInfoCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(UiPluginTest, DevModeIsTheDriversDevModeCall) {
  OEMDMPARAM param = {};
  param.cbSize = sizeof(param);
  param.hPrinter = printer_.Get();
  EXPECT_EQ(plugin_->DevMode(OEMDM_SIZE, &param), S_OK);
  // The size query needs no DEVMODE buffers: the answer comes back in the parameter block itself.
  EXPECT_EQ(param.cbBufSize, sizeof(PrivateDevmode));
  SetLastError(0);
  EXPECT_EQ(plugin_->DevMode(OEMDM_SIZE, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Three kinds of answer are told apart: S_OK for the two calls that are accepted, S_FALSE for
// document events, and E_NOTIMPL for the rest.
TEST_F(UiPluginTest, SlotsTheCoreCallsWithoutWork) {
  EXPECT_EQ(plugin_->CommonUIProp(0, nullptr), S_OK);
  EXPECT_EQ(plugin_->HideStandardUI(0), S_OK);
  for (INT event : {0, 1, 2, 5, 7, 13}) {
    INT result = 9;
    EXPECT_EQ(
        plugin_->DocumentEvent(printer_.Get(), nullptr, event, 0, nullptr, 0, nullptr, &result),
        S_FALSE)
        << event;
  }
  EXPECT_EQ(plugin_->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin_->UpgradePrinter(1, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin_->QueryColorProfile(printer_.Get(), nullptr, nullptr, nullptr, 0, nullptr,
                                       nullptr, nullptr),
            E_NOTIMPL);
  EXPECT_EQ(plugin_->FontInstallerDlgProc(nullptr, 0, 0, 0), E_NOTIMPL);
  EXPECT_EQ(plugin_->UpdateExternalFonts(printer_.Get(), nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin_->QueryJobAttributes(printer_.Get(), nullptr, 1, nullptr), E_NOTIMPL);
}

TEST_F(UiPluginTest, PrinterDeleteEventsDeleteTheLog) {
  // The machine's "c" folder is what the plug-in sees as drive C:.
  const fs::path folder = machine_.Root() / "c/Users/Public/TELVORINE/Config";
  fs::create_directories(folder);
  const std::pair<INT, bool> events[] = {
      {PRINTER_EVENT_INITIALIZE, false},        {PRINTER_EVENT_ADD_CONNECTION, false},
      {PRINTER_EVENT_DELETE_CONNECTION, false}, {PRINTER_EVENT_DELETE, true},
      {PRINTER_EVENT_CACHE_DELETE, true},
  };
  for (const auto& [event, deletes] : events) {
    SCOPED_TRACE(event);
    // Written anew for each event, since a deleting one removes it. The temporary stream closes at
    // the end of the statement, so the file is not held open when the event arrives.
    std::ofstream(folder / "log.txt") << "old";
    EXPECT_EQ(plugin_->PrinterEvent(const_cast<PWSTR>(TEXT("V820")), event, 0, 0), S_OK);
    EXPECT_EQ(fs::exists(folder / "log.txt"), !deletes);
  }
}

// What the core offers when the plug-in asks, and what publishing then returns.
struct PublishCase {
  const char* name;
  bool helper;
  bool driverUi;
  HRESULT result;
};

// The result follows the driver interface alone; a missing helper is tolerated.
const PublishCase kPublishCases[] = {
    {"Both", true, true, S_OK},
    {"DriverUiOnlyStillSucceeds", false, true, S_OK},
    {"HelperOnly", true, false, E_FAIL},
    {"Neither", false, false, E_FAIL},
};

void PrintTo(const PublishCase& c, std::ostream* out) {
  *out << c.name;
}

class PublishTest : public UiPluginTest, public ::testing::WithParamInterface<PublishCase> {};

// What is kept shows in the core's reference count: the helper is released with the object,
// the driver interface never.
TEST_P(PublishTest, KeepsWhatTheCoreOffers) {
  const PublishCase& c = GetParam();
  FakeCore& core = *core_;
  core.offerHelper = c.helper;
  core.offerDriverUi = c.driverUi;
  EXPECT_EQ(Publish(), c.result);
  // The count does not depend on the result: HelperOnly fails with E_FAIL and still keeps one
  // reference.
  const LONG kept = (c.helper ? 1 : 0) + (c.driverUi ? 1 : 0);
  EXPECT_EQ(core.references, kept);

  // A second call asks only for what is still missing.
  core.offerHelper = core.offerDriverUi = true;
  Publish();
  // Both starts at 2 and must stay there, which shows that nothing is asked for twice; Neither
  // goes from 0 to 2.
  EXPECT_EQ(core.references, 2);
  plugin_->Release();
  plugin_ = nullptr;
  EXPECT_EQ(core.references, 1);
}

INSTANTIATE_TEST_SUITE_P(Offers, PublishTest, ::testing::ValuesIn(kPublishCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(UiPluginTest, LoadsItsLibrariesFromItsOwnFolder) {
  EXPECT_NE(GetModuleHandleW(TEXT("TLV820CL.dll")), nullptr);
  WCHAR path[1024] = {};
  GetModuleFileNameW(library_.Get(), path, 1024);
  WideString folder(path);
  // Cuts the file name but keeps the backslash, so a library's name can be appended directly.
  folder.resize(folder.find_last_of(TEXT('\\')) + 1);
  const HMODULE resources = GetModuleHandleW(TEXT("TLV820RC.dll"));
  // The resource library is required only where it lies beside the plug-in. Otherwise `resources`
  // may be null, and the page checks below compare against that null.
  if (GetFileAttributesW((folder + TEXT("TLV820RC.dll")).c_str()) != INVALID_FILE_ATTRIBUTES) {
    EXPECT_NE(resources, nullptr);
  }

  // The pages come from the resource library, in the activation context of its manifest.
  Sheet sheet(printer_.Get());
  ASSERT_EQ(Open(sheet), S_OK);
  ASSERT_EQ(sheet.compstui.pages.size(), 4u);
  const PROPSHEETPAGEW& page = sheet.compstui.pages[0].page;
  EXPECT_EQ(page.hInstance, resources);
  if (resources) {
    // The flag is what makes a property sheet page's hActCtx count, so flag and handle have to be
    // set together.
    EXPECT_TRUE(page.dwFlags & PSP_USEFUSIONCONTEXT);
    EXPECT_NE(page.hActCtx, nullptr);
  }
  // Ends the sheet that Open began, while the plug-in and the sheet's data are still there.
  Call(sheet, SheetKind::Document, PROPSHEETUI_REASON_DESTROY);
}

TEST_F(UiPluginTest, LoadsWithoutItsLibraries) {
  // A copy of the plug-in alone in a folder: neither library is there.
  const fs::path lonely = machine_.Root() / "c/lonely";
  fs::create_directories(lonely);
  fs::copy_file(winplat::testing::BuiltFile(UI_PLUGIN_FILE), lonely / "TLV820UI.dll");
  UniqueModule copy(LoadLibraryW(TEXT("C:\\lonely\\TLV820UI.dll")));
  ASSERT_TRUE(copy);
  // A different handle proves that this is a second module with its own globals, not the
  // fixture's, which has already loaded its libraries.
  ASSERT_NE(copy.Get(), library_.Get());
  auto getClassObject =
      reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(copy.Get(), "DllGetClassObject"));
  void* object = nullptr;
  ASSERT_EQ(getClassObject(CLSID_OEMUI, IID_IClassFactory, &object), S_OK);
  auto* factory = static_cast<IClassFactory*>(object);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), S_OK);
  // The created object holds its own reference and does not need the factory any longer.
  factory->Release();
  auto* plugin = static_cast<IPrintOemUI2*>(object);

  // Its sheet still adds its pages, without a module to take the templates from.
  Sheet sheet(printer_.Get());
  sheet.info.Reason = PROPSHEETUI_REASON_INIT;
  ASSERT_EQ(plugin->DocumentPropertySheets(&sheet.info, 0), S_OK);
  EXPECT_EQ(sheet.info.Result, 1u);
  ASSERT_EQ(sheet.compstui.pages.size(), 4u);
  for (const auto& added : sheet.compstui.pages) {
    EXPECT_EQ(added.page.hInstance, nullptr);
    // Compared as a whole, so PSP_USEFUSIONCONTEXT must be absent: without the library there is no
    // activation context to name.
    EXPECT_EQ(added.page.dwFlags, static_cast<DWORD>(PSP_USETITLE | PSP_USEICONID));
  }
  // The order matters: the sheet is ended through the plug-in object, the object is released, and
  // only then is the module holding its code unloaded.
  sheet.info.Reason = PROPSHEETUI_REASON_DESTROY;
  plugin->DocumentPropertySheets(&sheet.info, 0);
  plugin->Release();
  // Ownership is taken out of the wrapper so that the result of unloading can be checked and the
  // module is not freed a second time. On an early ASSERT exit the wrapper still holds it.
  EXPECT_TRUE(FreeLibrary(copy.Release()));
}

}  // namespace
}  // namespace ui_test
