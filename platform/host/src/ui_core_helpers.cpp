// The core's helpers to a UI plug-in over the core's feature list.
#include "ui_core_helpers.h"

#include "printer_core/printer_ui.h"
#include "ui_records.h"

#include <cstring>
#include <iterator>

namespace printer_core {
namespace {

// The order is shared with kOptions and the Feature enum: an index found here selects the option
// list and is cast to the enum, so a new feature needs the same place in all three.
constexpr PCSTR kFeatures[] = {"RESDLL", "Orientation", "Duplex", "ColorMode", "PaperSize"};
constexpr PCSTR kResDllOptions[] = {"UniresDLL"};
// The position of an option carries its meaning: GetOption and SetOptions use the indexes of this
// list and the next two as numbers, so reordering one changes what is written to the DEVMODE.
constexpr PCSTR kOrientationOptions[] = {"PORTRAIT", "LANDSCAPE_CC90"};
constexpr PCSTR kDuplexOptions[] = {"NONE", "VERTICAL", "HORIZONTAL"};
constexpr PCSTR kColorOptions[] = {"Mono", "Color"};
constexpr PCSTR kPaperOptions[] = {"CR80"};

struct OptionList {
  const PCSTR* options;
  DWORD count;
};

template <size_t N>
constexpr OptionList ListOf(const PCSTR (&options)[N]) {
  return {options, static_cast<DWORD>(N)};
}

constexpr OptionList kOptions[] = {ListOf(kResDllOptions), ListOf(kOrientationOptions),
                                   ListOf(kDuplexOptions), ListOf(kColorOptions),
                                   ListOf(kPaperOptions)};
// Compares the counts only; a wrong order in either table still compiles.
static_assert(std::size(kOptions) == std::size(kFeatures));

enum Feature { kResDll, kOrientation, kDuplex, kColorMode, kPaperSize, kNoFeature };

// The match is exact and case-sensitive. A null or unknown keyword gives kNoFeature, which callers
// must rule out before they index kOptions with the result.
Feature FeatureOf(PCSTR keyword) {
  if (keyword == nullptr) return kNoFeature;
  for (size_t i = 0; i < std::size(kFeatures); ++i)
    if (std::strcmp(kFeatures[i], keyword) == 0) return static_cast<Feature>(i);
  return kNoFeature;
}

// The option's index in the feature's list, or -1.
int OptionOf(Feature feature, PCSTR keyword) {
  // kOptions has no entry for kNoFeature, so the feature must be a real one.
  const OptionList& list = kOptions[feature];
  for (DWORD i = 0; i < list.count; ++i)
    if (std::strcmp(list.options[i], keyword) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Built once, on the first call, from the same tables the plug-in enumerates, so the two views of
// the feature list agree.
const std::vector<CoreFeature>& CoreFeatures() {
  static const std::vector<CoreFeature> features = [] {
    std::vector<CoreFeature> list;
    for (size_t i = 0; i < std::size(kFeatures); ++i)
      list.push_back(
          {kFeatures[i], {kOptions[i].options, kOptions[i].options + kOptions[i].count}});
    return list;
  }();
  return features;
}

// ---- IPrintOemDriverUI ----

HRESULT DriverUiHelper::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintOemDriverUI) {
    *object = static_cast<IPrintOemDriverUI*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}
ULONG DriverUiHelper::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}
ULONG DriverUiHelper::Release() {
  // Nothing is deleted at zero, because the helper is a member of CoreHelpers and not an
  // allocation of its own.
  return static_cast<ULONG>(InterlockedDecrement(&references_));
}
// The core's printer description holds no settings a plug-in reads this way.
HRESULT DriverUiHelper::DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD needed, PDWORD) {
  // Cleared even though the call is refused, so a caller that looks only at the size finds nothing
  // to read.
  if (needed != nullptr) *needed = 0;
  return E_NOTIMPL;
}
HRESULT DriverUiHelper::DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) {
  return E_NOTIMPL;
}
HRESULT DriverUiHelper::DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) {
  return E_NOTIMPL;
}

// ---- IPrintCoreHelper ----

HRESULT FeatureHelper::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintCoreHelper) {
    *object = static_cast<IPrintCoreHelper*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}
ULONG FeatureHelper::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}
ULONG FeatureHelper::Release() {
  return static_cast<ULONG>(InterlockedDecrement(&references_));
}

// Answers from two places: the resource DLL and paper size come from this helper's own members,
// the other features from a DEVMODE. The string returned belongs to a static table and must not be
// freed.
HRESULT FeatureHelper::GetOption(const DEVMODEW* devMode, DWORD, PCSTR feature, PCSTR* option) {
  if (option == nullptr) return E_POINTER;
  *option = nullptr;
  const Feature which = FeatureOf(feature);
  if (which == kNoFeature) return E_INVALIDARG;
  // A DEVMODE passed by the plug-in takes precedence over the one the core edits.
  const DEVMODEW* dm = devMode != nullptr ? devMode : devMode_;
  switch (which) {
    // This feature and the paper size need no DEVMODE, so they are answered before the null test
    // below. Until SetOptions has chosen one, the first option of the list is reported.
    case kResDll:
      *option = resDll_ != nullptr ? resDll_ : kResDllOptions[0];
      return S_OK;
    case kPaperSize:
      *option = paperSize_ != nullptr ? paperSize_ : kPaperOptions[0];
      return S_OK;
    default:
      break;
  }
  if (dm == nullptr) return E_FAIL;
  // Only the values are looked at, not dmFields, and an unexpected value falls to a default. A
  // zeroed DEVMODE therefore reads as PORTRAIT, NONE and Color, since only DMCOLOR_MONOCHROME
  // gives Mono.
  if (which == kOrientation)
    *option = kOrientationOptions[dm->dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0];
  else if (which == kDuplex)
    *option = kDuplexOptions[dm->dmDuplex == DMDUP_VERTICAL     ? 1
                             : dm->dmDuplex == DMDUP_HORIZONTAL ? 2
                                                                : 0];
  else
    *option = kColorOptions[dm->dmColor == DMCOLOR_MONOCHROME ? 0 : 1];
  return S_OK;
}

// Every pair is recorded. A pair whose option keyword is empty leaves its feature as it was;
// an unknown feature or option refuses the whole call.
HRESULT FeatureHelper::SetOptions(const DEVMODEW* devMode, DWORD, BOOL,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) {
  if (written != nullptr) *written = 0;
  if (result != nullptr) *result = 0;
  if (pairs == nullptr || count == 0) return E_INVALIDARG;
  // Recorded ahead of the DEVMODE and keyword checks, so a call refused by them is still on
  // record. Null keywords are kept as empty strings.
  std::vector<FeatureOptionPair> seen;
  for (DWORD i = 0; i < count; ++i)
    seen.push_back({pairs[i].pszFeature ? pairs[i].pszFeature : "",
                    pairs[i].pszOption ? pairs[i].pszOption : ""});
  RecordSetOptions(seen);
  // Only the DEVMODE the core edits can be written.
  if (devMode != nullptr || devMode_ == nullptr) return E_INVALIDARG;

  // This pass only checks. Nothing is written until every pair has passed, so a bad third pair
  // cannot leave the first two applied.
  for (DWORD i = 0; i < count; ++i) {
    const Feature which = FeatureOf(pairs[i].pszFeature);
    if (which == kNoFeature) return E_INVALIDARG;
    const PCSTR option = pairs[i].pszOption;
    if (option != nullptr && *option != '\0' && OptionOf(which, option) < 0) return E_INVALIDARG;
  }
  DWORD applied = 0;
  // Pairs are applied in order, so the last one for a feature wins, yet each counts: Duplex
  // VERTICAL followed by Duplex NONE leaves simplex and reports 2.
  for (DWORD i = 0; i < count; ++i) {
    const Feature which = FeatureOf(pairs[i].pszFeature);
    const PCSTR option = pairs[i].pszOption;
    // Skipped pairs are not counted in applied.
    if (option == nullptr || *option == '\0') continue;
    // Cannot be -1 here, as the first pass refused unknown options.
    const int index = OptionOf(which, option);
    switch (which) {
      case kResDll:
        // Keeps the table's string rather than the plug-in's, whose memory may not outlast the
        // call.
        resDll_ = kResDllOptions[index];
        break;
      case kPaperSize:
        paperSize_ = kPaperOptions[index];
        break;
      case kOrientation:
        devMode_->dmOrientation =
            static_cast<short>(index == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        // The field bit marks the member as set; a reader of the DEVMODE may ignore a value
        // without it.
        devMode_->dmFields |= DM_ORIENTATION;
        break;
      case kDuplex:
        devMode_->dmDuplex = static_cast<short>(index == 1   ? DMDUP_VERTICAL
                                                : index == 2 ? DMDUP_HORIZONTAL
                                                             : DMDUP_SIMPLEX);
        devMode_->dmFields |= DM_DUPLEX;
        break;
      case kColorMode:
        devMode_->dmColor = static_cast<short>(index == 0 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
        devMode_->dmFields |= DM_COLOR;
        break;
      case kNoFeature:
        break;
    }
    ++applied;
  }
  // A paper change set through SetOptionsChangesPaper is written after the pairs, whatever they
  // named, even when all were skipped. It alters the public DEVMODE only; paperSize_, and so the
  // option GetOption reports, stays as it was.
  if (const std::optional<PaperChange> paper = CurrentPaperChange()) {
    devMode_->dmPaperSize = paper->paperSize;
    // Clearing the whole field first removes the tail of a longer old name and supplies the ending
    // zero, as the loop stops one short of CCHFORMNAME.
    std::memset(devMode_->dmFormName, 0, sizeof devMode_->dmFormName);
    for (size_t i = 0; i < paper->formName.size() && i + 1 < CCHFORMNAME; ++i)
      devMode_->dmFormName[i] = paper->formName[i];
    devMode_->dmPaperWidth = paper->width;
    devMode_->dmPaperLength = paper->length;
    devMode_->dmFields |= DM_PAPERSIZE | DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH;
  }
  if (written != nullptr) *written = applied;
  return S_OK;
}

// Hands out the static table itself, so nothing is allocated for the caller to free.
HRESULT FeatureHelper::EnumFeatures(PCSTR** features, DWORD* count) {
  if (features == nullptr || count == nullptr) return E_POINTER;
  RecordEnumFeatures();
  *features = const_cast<PCSTR*>(kFeatures);
  *count = static_cast<DWORD>(std::size(kFeatures));
  return S_OK;
}

// The outputs are cleared before the keyword is looked up, so an unknown feature leaves a null
// list and a count of 0.
HRESULT FeatureHelper::EnumOptions(PCSTR feature, PCSTR** options, DWORD* count) {
  if (options == nullptr || count == nullptr) return E_POINTER;
  *options = nullptr;
  *count = 0;
  const Feature which = FeatureOf(feature);
  if (which == kNoFeature) return E_INVALIDARG;
  *options = const_cast<PCSTR*>(kOptions[which].options);
  *count = kOptions[which].count;
  return S_OK;
}

// The printer description declares no constraints, font substitutions or XML objects.
HRESULT FeatureHelper::EnumConstrainedOptions(const DEVMODEW*, DWORD, PCSTR, PCSTR** list,
                                              DWORD* count) {
  // An empty list goes back along with the refusal, so no stale pointer is left in the caller's
  // variables.
  if (list != nullptr) *list = nullptr;
  if (count != nullptr) *count = 0;
  return E_NOTIMPL;
}
HRESULT FeatureHelper::WhyConstrained(const DEVMODEW*, DWORD, PCSTR, PCSTR,
                                      const PRINT_FEATURE_OPTION** list, DWORD* count) {
  if (list != nullptr) *list = nullptr;
  if (count != nullptr) *count = 0;
  return E_NOTIMPL;
}
HRESULT FeatureHelper::GetFontSubstitution(PCWSTR, PCWSTR* name) {
  if (name != nullptr) *name = nullptr;
  return E_NOTIMPL;
}
HRESULT FeatureHelper::SetFontSubstitution(PCWSTR, PCWSTR) {
  return E_NOTIMPL;
}
HRESULT FeatureHelper::CreateInstanceOfMSXMLObject(REFCLSID, IUnknown*, DWORD, REFIID,
                                                   LPVOID* object) {
  if (object != nullptr) *object = nullptr;
  return E_NOTIMPL;
}

}  // namespace printer_core
