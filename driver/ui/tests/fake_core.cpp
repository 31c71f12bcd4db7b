/*
 * Plays the core driver and compstui for the plug-in's tests. The feature calls answer from the
 * list given to the constructor, which also builds the keyword arrays that EnumFeatures and
 * EnumOptions hand out. SetOptions changes no feature; it records the pairs and runs the test's
 * hook. DriverUi forwards its IUnknown calls to the FakeCore, so both interfaces share one
 * identity and one count. The recorder's callback finds its object through the sheet handle and
 * stores pages and results.
 */
#include "fake_core.h"

namespace ui_test {

std::vector<Feature> V820Features() {
  return {
      {"RESDLL", {"UniresDLL"}, "UniresDLL"},
      {"Orientation", {"PORTRAIT", "LANDSCAPE_CC90"}, "PORTRAIT"},
      {"Duplex", {"NONE", "VERTICAL", "HORIZONTAL"}, "NONE"},
      {"ColorMode", {"Mono", "Color"}, "Color"},
      {"PaperSize", {}, ""},
  };
}

// The arrays hold pointers into the strings of features_, so they are built after the list has
// been moved into place. Changing features_ later would leave them dangling.
FakeCore::FakeCore(std::vector<Feature> features) : features_(std::move(features)) {
  for (const Feature& feature : features_) {
    featureKeywords_.push_back(feature.keyword.c_str());
    std::vector<PCSTR> options;
    for (const std::string& option : feature.options) options.push_back(option.c_str());
    optionKeywords_.push_back(std::move(options));
  }
}

FakeCore::~FakeCore() = default;

// A switched-off interface is refused like an unknown one, with E_NOINTERFACE and a null result. A
// reference is added only on success.
HRESULT FakeCore::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if ((riid == IID_IUnknown || riid == IID_IPrintCoreHelper) && offerHelper)
    *object = static_cast<IPrintCoreHelper*>(this);
  else if (riid == IID_IPrintOemDriverUI && offerDriverUi)
    *object = static_cast<IPrintOemDriverUI*>(&driverUi);
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG FakeCore::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references));
}

ULONG FakeCore::Release() {
  return static_cast<ULONG>(InterlockedDecrement(&references));
}

// E_FAIL means the feature exists but has no current option, E_INVALIDARG that the feature is
// unknown or null. The returned text belongs to this object, and on failure the output is left
// unwritten.
HRESULT FakeCore::GetOption(const DEVMODEW*, DWORD, PCSTR feature, PCSTR* option) {
  for (const Feature& f : features_)
    if (feature && f.keyword == feature) {
      if (f.current.empty()) return E_FAIL;
      *option = f.current.c_str();
      return S_OK;
    }
  return E_INVALIDARG;
}

HRESULT FakeCore::SetOptions(const DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs,
                             DWORD count, DWORD* written, DWORD* result) {
  OptionPairs push;
  // Copied into strings, because the caller's pairs need not outlive the call.
  for (DWORD i = 0; i < count; ++i) push.emplace_back(pairs[i].pszFeature, pairs[i].pszOption);
  pushes.push_back(std::move(push));
  // Runs after the pairs are recorded and before the call returns, so the plug-in sees the hook's
  // changes as soon as it gets control back.
  if (onSetOptions) onSetOptions();
  if (written) *written = count;
  if (result) *result = 0;
  return S_OK;
}

HRESULT FakeCore::EnumConstrainedOptions(const DEVMODEW*, DWORD, PCSTR, PCSTR**, DWORD*) {
  return E_NOTIMPL;
}
HRESULT FakeCore::WhyConstrained(const DEVMODEW*, DWORD, PCSTR, PCSTR, const PRINT_FEATURE_OPTION**,
                                 DWORD*) {
  return E_NOTIMPL;
}

HRESULT FakeCore::EnumFeatures(PCSTR** list, DWORD* count) {
  // Counted so that a test can tell whether the plug-in reads the list again or keeps what it has.
  ++enumFeaturesCalls;
  *list = featureKeywords_.data();
  *count = static_cast<DWORD>(featureKeywords_.size());
  return S_OK;
}

HRESULT FakeCore::EnumOptions(PCSTR feature, PCSTR** list, DWORD* count) {
  for (size_t i = 0; i < features_.size(); ++i)
    if (feature && features_[i].keyword == feature) {
      *list = optionKeywords_[i].data();
      *count = static_cast<DWORD>(optionKeywords_[i].size());
      return S_OK;
    }
  return E_INVALIDARG;
}

HRESULT FakeCore::GetFontSubstitution(PCWSTR, PCWSTR*) {
  return E_NOTIMPL;
}
HRESULT FakeCore::SetFontSubstitution(PCWSTR, PCWSTR) {
  return E_NOTIMPL;
}
HRESULT FakeCore::CreateInstanceOfMSXMLObject(REFCLSID, IUnknown*, DWORD, REFIID, LPVOID*) {
  return E_NOTIMPL;
}

// Asking this interface for IUnknown yields the FakeCore's own pointer, as COM's identity rule
// requires.
HRESULT FakeCore::DriverUi::QueryInterface(REFIID riid, void** object) {
  return core_->QueryInterface(riid, object);
}
ULONG FakeCore::DriverUi::AddRef() {
  return core_->AddRef();
}
ULONG FakeCore::DriverUi::Release() {
  return core_->Release();
}
HRESULT FakeCore::DriverUi::DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) {
  return E_NOTIMPL;
}
HRESULT FakeCore::DriverUi::DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) {
  return E_NOTIMPL;
}
HRESULT FakeCore::DriverUi::DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) {
  return E_NOTIMPL;
}

LONG_PTR ComPropSheetRecorder::Callback(HANDLE sheet, UINT function, LPARAM lParam1,
                                        LPARAM lParam2) {
  auto* recorder = reinterpret_cast<ComPropSheetRecorder*>(sheet);
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
      // The page structure is copied, but pointers inside it still refer to the plug-in's data.
      // The title gets a string of its own, empty when there is none.
      recorder->pages.push_back({*page, page->pszTitle ? page->pszTitle : TEXT("")});
      // The new page count serves as the page's handle: the first page gets 1, so it is never 0,
      // the value returned for functions not handled here.
      return static_cast<LONG_PTR>(recorder->pages.size());
    }
    case CPSFUNC_SET_RESULT:
      recorder->results.emplace_back(lParam1, lParam2);
      return 1;
    default:
      return 0;
  }
}

}  // namespace ui_test
