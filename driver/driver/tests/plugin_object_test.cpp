// The plug-in's class object, its interface's answers and its unloading.
#include <windows.h>
#include <objbase.h>
#include <prcomoem.h>
#include <winspool.h>

#include "plugin_fixture.h"
#include "unique_handle.h"

namespace {

// Tests the plug-in DLL from two sides: some tests load it themselves and call its two exports
// directly, the others reach the plug-in object through the printer core that the shared fixture
// loads. The first export gives class objects, which create plug-in objects; live plug-in objects
// and server locks decide what the second export answers. The tests that take references directly
// therefore give them back.
constexpr CLSID kOtherClass = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};

class PluginObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_.Reset(LoadLibraryW(TEXT("TLV820.dll")));
    ASSERT_TRUE(library_);
    // Both pointers lead into library_ and are good only while it stays loaded.
    getClassObject_ =
        reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(library_.Get(), "DllGetClassObject"));
    canUnloadNow_ =
        reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(library_.Get(), "DllCanUnloadNow"));
    ASSERT_NE(getClassObject_, nullptr);
    ASSERT_NE(canUnloadNow_, nullptr);
  }

  // The caller owns one reference and must release it. The check is an EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  IClassFactory* Factory() {
    void* object = nullptr;
    EXPECT_EQ(getClassObject_(printer_core::kRenderPluginClass, IID_IClassFactory, &object), S_OK);
    return static_cast<IClassFactory*>(object);
  }

  // Members are destroyed in reverse order, so library_ goes before the machine it was loaded on.
  winplat::testing::ScopedMachine machine_;
  UniqueModule library_;
  LPFNGETCLASSOBJECT getClassObject_ = nullptr;
  LPFNCANUNLOADNOW canUnloadNow_ = nullptr;
};

TEST_F(PluginObjectTest, ClassObjectAnswers) {
  // Starts non-null, so the null checks below prove that a refused request clears the caller's
  // pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject_(printer_core::kRenderPluginClass, IID_IClassFactory, nullptr),
            E_POINTER);
  EXPECT_EQ(getClassObject_(kOtherClass, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(getClassObject_(printer_core::kRenderPluginClass, IID_IPrintOemUni2, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);

  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUni2, nullptr), E_POINTER);
  // Any non-null outer object asks for aggregation; the factory merely serves as one here.
  EXPECT_EQ(
      factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IPrintOemUni2, &object),
      CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &object), S_OK);
  auto* unknown = static_cast<IUnknown*>(object);
  EXPECT_EQ(unknown->QueryInterface(IID_IPrintOemUni2, &object), S_OK);
  EXPECT_EQ(unknown->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // Creation gave one reference and the successful query a second, while the refused query added
  // none, so the releases return 1 and then 0.
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(unknown->Release(), 0u);
  EXPECT_EQ(factory->Release(), 0u);
}

TEST_F(PluginObjectTest, UnloadsOnlyWithoutObjectsAndLocks) {
  IClassFactory* factory = Factory();
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUni2, &object), S_OK);
  // Locks are counted, so two of them need two unlocks below.
  factory->LockServer(TRUE);
  factory->LockServer(TRUE);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  // The object is gone and the locks alone kept the module loaded. They are undone through a new
  // factory, which works only because the count belongs to the module and not to one factory.
  factory = Factory();
  factory->LockServer(FALSE);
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
  // Stays at the test's initial 0 when the call fails before it reports a size.
  DWORD needed;
  DWORD value;  // on success
};

// A buffer that is missing or too small still reports the 4 bytes needed, so a caller can ask
// again; an unanswered mode reports none. Version passes 8 bytes and is still told 4.
const GetInfoCase kGetInfoCases[] = {
    {"Signature", OEMGI_GETSIGNATURE, 4, true, true, S_OK, 0, 4, 0x504E4350},
    {"Version", OEMGI_GETVERSION, 8, true, true, S_OK, 0, 4, 21150},
    {"InterfaceVersionIsNotAnswered", OEMGI_GETINTERFACEVERSION, 4, true, true, E_FAIL,
     ERROR_INVALID_PARAMETER, 0, 0},
    {"NoNeededSize", OEMGI_GETSIGNATURE, 4, true, false, E_FAIL, ERROR_INVALID_PARAMETER, 0, 0},
    {"ThreeBytes", OEMGI_GETSIGNATURE, 3, true, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, 0},
    {"NoBuffer", OEMGI_GETVERSION, 4, false, true, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, 0},
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes.
void PrintTo(const GetInfoCase& c, std::ostream* out) {
  *out << c.name;
}

class GetInfoTest : public PluginTest, public ::testing::WithParamInterface<GetInfoCase> {};

TEST_P(GetInfoTest, Answers) {
  const GetInfoCase& c = GetParam();
  DWORD value = 0;
  DWORD needed = 0;
  // Clears any earlier error, so the code read below comes from this call.
  SetLastError(0);
  const HRESULT result = Core().Plugin()->GetInfo(c.mode, c.buffer ? &value : nullptr, c.size,
                                                  c.neededPointer ? &needed : nullptr);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(needed, c.needed);
  if (SUCCEEDED(result))
    EXPECT_EQ(value, c.value);
  else
    EXPECT_EQ(GetLastError(), c.lastError);
}

// Row names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Modes, GetInfoTest, ::testing::ValuesIn(kGetInfoCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PluginTest, ImplementedMethodsAndUnimplementedSlots) {
  IPrintOemUni2* plugin = Core().Plugin();
  // Names are matched by case: "ImageProcessing" is implemented, "imageprocessing" is not.
  const std::pair<const char*, HRESULT> methods[] = {
      {"ImageProcessing", S_OK},    {"FilterGraphics", S_OK},  {"CommandCallback", S_OK},
      {"Compression", S_FALSE},     {"WritePrinter", S_FALSE}, {"TTYGetInfo", S_FALSE},
      {"imageprocessing", S_FALSE}, {"NotAMethod", S_FALSE},
  };
  for (const auto& [name, expected] : methods)
    EXPECT_EQ(plugin->GetImplementedMethod(const_cast<PSTR>(name)), expected) << name;

  // Starts at 7 so that the 0 below shows the callback wrote its result.
  INT result = 7;
  EXPECT_EQ(plugin->CommandCallback(nullptr, 1, 0, nullptr, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(plugin->DriverDMS(nullptr, nullptr, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(plugin->Compression(nullptr, nullptr, nullptr, 0, 0, &result), E_NOTIMPL);
  EXPECT_EQ(plugin->WritePrinter(nullptr, nullptr, 0, nullptr), E_NOTIMPL);

  DRVENABLEDATA hooks = Core().Hooks();
  EXPECT_EQ(hooks.iDriverVersion, 0x00010000u);
  // Must stop the test on a mismatch, because the loop runs to hooks.c and would read past the 23
  // entries of order. Comparing by index also fixes the sequence of the hooks.
  ASSERT_EQ(hooks.c, 23u);
  const ULONG order[] = {71, 18, 19, 15, 37, 31, 28, 12, 20, 69, 16, 14,
                         23, 74, 35, 34, 33, 32, 57, 58, 64, 65, 76};
  for (ULONG i = 0; i < hooks.c; ++i) EXPECT_EQ(hooks.pdrvfn[i].iFunc, order[i]);
}

TEST_F(PluginTest, FilterGraphicsWritesToTheJob) {
  printer_core::CoreDevice device(Core(), PortraitJob(), {1324, 2112});
  ASSERT_TRUE(device.Enabled());
  DOC_INFO_1W info = {.pDocName = const_cast<LPWSTR>(TEXT("Raw"))};
  ASSERT_NE(StartDocPrinterW(device.Devobj().hPrinter, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  BYTE bytes[] = {0x1B, 'A', 'B'};
  EXPECT_EQ(Core().Plugin()->FilterGraphics(&device.Devobj(), bytes, sizeof bytes), S_OK);
  winplat::testing::FailWritePrinter(TEXT("V820"), 3);
  // S_FALSE still passes SUCCEEDED, so the exact value is compared. The job must end up with the
  // three bytes of the first call alone.
  EXPECT_EQ(Core().Plugin()->FilterGraphics(&device.Devobj(), bytes, sizeof bytes), S_FALSE);
  EndDocPrinter(device.Devobj().hPrinter);
  const auto jobs = winplat::testing::PrinterJobs(TEXT("V820"));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].data, std::vector<BYTE>(bytes, bytes + 3));
}

}  // namespace
