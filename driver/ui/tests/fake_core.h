// The core driver's side of a UI session as the plug-in's tests need it: a core helper over a
// declared feature list that records every SetOptions, and compstui's callback recording what
// the plug-in adds and sets.
#pragma once

#include <windows.h>
#include <wide_string.h>
#include <compstui.h>
#include <prcomoem.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ui_test {

struct Feature {
  std::string keyword;
  std::vector<std::string> options;
  std::string current;  // empty: GetOption fails with E_FAIL
};

// The features the printer core declares for the V820.
std::vector<Feature> V820Features();

using OptionPairs = std::vector<std::pair<std::string, std::string>>;

// IPrintCoreHelper and IPrintOemDriverUI in one object; lives on the test's stack, so its
// reference count only counts.
class FakeCore final : public IPrintCoreHelper {
 public:
  explicit FakeCore(std::vector<Feature> features = V820Features());
  virtual ~FakeCore();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* pDevmode, DWORD cbSize,
                                      PCSTR pszFeatureRequested, PCSTR* ppszOption) override;
  HRESULT STDMETHODCALLTYPE SetOptions(const DEVMODEW* pDevmode, DWORD cbSize,
                                       BOOL bResolveConflicts, const PRINT_FEATURE_OPTION* pFOPairs,
                                       DWORD cPairs, DWORD* pcPairsWritten,
                                       DWORD* pdwResult) override;
  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(const DEVMODEW*, DWORD, PCSTR, PCSTR**,
                                                   DWORD*) override;
  HRESULT STDMETHODCALLTYPE WhyConstrained(const DEVMODEW*, DWORD, PCSTR, PCSTR,
                                           const PRINT_FEATURE_OPTION**, DWORD*) override;
  HRESULT STDMETHODCALLTYPE EnumFeatures(PCSTR** pFeatureList, DWORD* pdwNumFeatures) override;
  HRESULT STDMETHODCALLTYPE EnumOptions(PCSTR pszFeatureKeyword, PCSTR** pOptionList,
                                        DWORD* pdwNumOptions) override;
  HRESULT STDMETHODCALLTYPE GetFontSubstitution(PCWSTR, PCWSTR*) override;
  HRESULT STDMETHODCALLTYPE SetFontSubstitution(PCWSTR, PCWSTR) override;
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID, IUnknown*, DWORD, REFIID,
                                                        LPVOID*) override;

  // The core's UI services, reached through QueryInterface.
  class DriverUi final : public IPrintOemDriverUI {
   public:
    explicit DriverUi(FakeCore* core) : core_(core) {}
    virtual ~DriverUi() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD,
                                                  PDWORD) override;
    HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) override;
    HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) override;

   private:
    FakeCore* core_;
  };

  // Which interfaces QueryInterface hands out.
  bool offerHelper = true;
  bool offerDriverUi = true;
  // Runs inside SetOptions, as the core changing its own DEVMODE.
  std::function<void()> onSetOptions;

  int enumFeaturesCalls = 0;
  std::vector<OptionPairs> pushes;  // every SetOptions, its pairs in order
  LONG references = 0;
  DriverUi driverUi{this};

 private:
  std::vector<Feature> features_;
  std::vector<PCSTR> featureKeywords_;
  std::vector<std::vector<PCSTR>> optionKeywords_;
};

// compstui's callback; the plug-in hands back the handle it was given, which names the
// recorder.
class ComPropSheetRecorder {
 public:
  struct AddedPage {
    PROPSHEETPAGEW page;
    WideString title;
  };

  HANDLE Handle() { return reinterpret_cast<HANDLE>(this); }
  static LONG_PTR CALLBACK Callback(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2);

  std::vector<AddedPage> pages;
  std::vector<std::pair<LPARAM, LPARAM>> results;  // CPSFUNC_SET_RESULT: handle, result
};

}  // namespace ui_test
