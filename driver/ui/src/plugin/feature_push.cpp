// The push of Duplex, Orientation and ColorMode to the core driver at apply.
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "feature_list.h"
#include "settings_access.h"
#include "sheet_context.h"

namespace {

// The pairs of one push, each string a copy of its own.
class FeatureOptionPairs {
 public:
  // Zeroed pairs; null when they cannot be had.
  static std::unique_ptr<FeatureOptionPairs> Create(DWORD count) {
    std::unique_ptr<FeatureOptionPairs> pairs(new (std::nothrow) FeatureOptionPairs);
    if (!pairs) return nullptr;
    pairs->pairs_ = new (std::nothrow) PRINT_FEATURE_OPTION[count]();
    if (!pairs->pairs_) return nullptr;
    pairs->count_ = count;
    return pairs;
  }
  ~FeatureOptionPairs() {
    for (DWORD i = 0; i < count_; ++i) {
      delete[] pairs_[i].pszFeature;
      delete[] pairs_[i].pszOption;
    }
    delete[] pairs_;
  }

  HRESULT Set(DWORD index, const char* feature, const char* option) {
    if (index >= count_ || !feature || !option) return E_INVALIDARG;
    PRINT_FEATURE_OPTION& pair = pairs_[index];
    delete[] pair.pszFeature;
    delete[] pair.pszOption;
    pair.pszFeature = Copy(feature);
    pair.pszOption = Copy(option);
    return pair.pszFeature && pair.pszOption ? S_OK : E_OUTOFMEMORY;
  }

  const PRINT_FEATURE_OPTION* Pairs() const { return pairs_; }
  DWORD Count() const { return count_; }

 private:
  FeatureOptionPairs() = default;

  static char* Copy(const char* text) {
    const size_t size = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[size];
    if (copy) std::memcpy(copy, text, size);
    return copy;
  }

  PRINT_FEATURE_OPTION* pairs_ = nullptr;
  DWORD count_ = 0;
};

// The features pushed, in this order. A feature is found only after a whole list was read, so
// each one found has its keyword and options.
constexpr const char* kSyncRows[] = {"Duplex", "Orientation", "ColorMode"};
constexpr DWORD kSyncRowCount = std::size(kSyncRows);

// The option index the settings choose for a row; `selected` when a setting cannot be read.
DWORD ChosenOption(SheetContext* context, DWORD row, DWORD selected) {
  switch (row) {
    case 0: {
      if (!context->PublicDm) return selected;
      const SHORT duplex = context->PublicDm->dmDuplex;
      return duplex == DMDUP_VERTICAL || duplex == DMDUP_HORIZONTAL ? 1 : 0;
    }
    case 1: {
      // A read that succeeds gives 1 or 2; a value left at 0 was not read.
      SHORT orientation = 0;
      if (FAILED(GetPublicDevmodeField(context, DM_ORIENTATION, &orientation)) || orientation < 1)
        return selected;
      return static_cast<DWORD>(orientation - 1);
    }
    default: {
      SHORT colorMode = 0;
      if (FAILED(GetPrivateSetting(context, "ColorMode", &colorMode, sizeof(colorMode))))
        return selected;
      if (colorMode == 1) return 0;
      if (colorMode == 2) return 1;
      // Any other value is the index itself (a negative one is no option).
      return static_cast<DWORD>(static_cast<LONG>(colorMode));
    }
  }
}

HRESULT BuildFeatureOptionPairs(FeatureList* list, HWND page,
                                std::unique_ptr<FeatureOptionPairs>* out) {
  auto* context = reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, DWLP_USER));
  if (!context) return E_INVALIDARG;

  struct Chosen {
    const FeatureEntry* entry;
    DWORD option;
  };
  Chosen chosen[kSyncRowCount];
  DWORD count = 0;
  for (DWORD row = 0; row < kSyncRowCount; ++row) {
    for (DWORD i = 0; i < list->FeatureCount; ++i) {
      const FeatureEntry& entry = list->Features[i];
      if (entry.Keyword && std::strcmp(entry.Keyword, kSyncRows[row]) == 0) {
        chosen[count++] = {&entry, ChosenOption(context, row, entry.SelectedOption)};
        break;
      }
    }
  }
  if (count == 0) return S_OK;

  std::unique_ptr<FeatureOptionPairs> pairs = FeatureOptionPairs::Create(count);
  if (!pairs) return E_OUTOFMEMORY;
  for (DWORD j = 0; j < count; ++j) {
    const Chosen& c = chosen[j];
    if (!c.entry->Options || c.option >= c.entry->OptionCount) return E_FAIL;
    const HRESULT result =
        pairs->Set(j, c.entry->Keyword, c.entry->Options[c.option].KeywordEntry->Keyword);
    if (FAILED(result)) return result;
  }
  *out = std::move(pairs);
  return S_OK;
}

}  // namespace

HRESULT PushFeatureOptions(FeatureList* list, IPrintCoreHelper* core, HWND page) {
  if (!list || !core) return E_INVALIDARG;
  std::unique_ptr<FeatureOptionPairs> pairs;
  const HRESULT built = BuildFeatureOptionPairs(list, page, &pairs);
  if (FAILED(built) || !pairs) return built;
  DWORD written = 0;
  DWORD result = 0;
  return core->SetOptions(nullptr, 0, FALSE, pairs->Pairs(), pairs->Count(), &written, &result);
}
