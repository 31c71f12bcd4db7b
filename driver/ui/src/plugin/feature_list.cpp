/*
 * Reads the core driver's features, their options and current choices into an owned tree, and
 * gives each a display name. FeatureList::Acquire enumerates the features and lets each
 * FeatureEntry read its own options; LookupKeyword turns a keyword into a table row, and
 * ResolveDisplayName turns the row into a string id or a heap string. The heap given to the list
 * is handed down to every entry and must outlive them, because their destructors free the names on
 * it. If any entry fails, the whole list is cleared, so users see a complete list or an empty one.
 */
#include "feature_list.h"

#include <iterator>
#include <new>

const KeywordMapEntry kDefaultKeywordEntry = {.Keyword = "", .Module = nullptr, .StringId = 113};

// A feature missing here still keeps the core's keyword in FeatureEntry::Keyword; only its display
// name falls back to id 113. ColorMode is such a feature.
const KeywordMapEntry kFeatureKeywordMap[3] = {
    {.Keyword = "RESDLL", .Module = nullptr, .StringId = 106},
    {.Keyword = "Orientation", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64738},
    {.Keyword = "Duplex", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64745},
};

// The comparison is case-sensitive, so "None" and "NONE" need separate rows although both lead to
// string 64734.
const KeywordMapEntry kOptionKeywordMap[12] = {
    {.Keyword = "ON", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64731},
    {.Keyword = "OFF", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64730},
    {.Keyword = "None", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64734},
    {.Keyword = "True", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64727},
    {.Keyword = "False", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64726},
    {.Keyword = "UniresDLL", .Module = nullptr, .StringId = 108},
    {.Keyword = "PORTRAIT", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64753},
    {.Keyword = "LANDSCAPE", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64754},
    {.Keyword = "LANDSCAPE_CC90", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64755},
    {.Keyword = "NONE", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64734},
    {.Keyword = "HORIZONTAL", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64768},
    {.Keyword = "VERTICAL", .Module = TEXT("COMPSTUI.DLL"), .StringId = 64769},
};

namespace {

// FreeDisplayName tells the two kinds of name apart by this limit: 113 is an id and is left alone,
// a larger value is a heap pointer.
constexpr ULONG_PTR kLargestStringId = 0xFFFF;
constexpr int kDisplayNameChars = 260;

// The caller picks the result for a failure that set no error code.
HRESULT LastErrorResult(HRESULT whenNone) {
  const DWORD error = GetLastError();
  return error == 0 ? whenNone : HRESULT_FROM_WIN32(error);
}

}  // namespace

const KeywordMapEntry* LookupKeyword(const KeywordMapEntry* map, size_t rows, const char* keyword) {
  if (!keyword) return &kDefaultKeywordEntry;
  for (size_t i = 0; i < rows; ++i)
    if (lstrcmpA(map[i].Keyword, keyword) == 0) return &map[i];
  return &kDefaultKeywordEntry;
}

HRESULT ResolveDisplayName(HANDLE heap, const KeywordMapEntry* entry, ULONG_PTR* output) {
  if (!heap || !entry || !output) return E_INVALIDARG;
  *output = 0;
  if (!entry->Module) {
    *output = entry->StringId;
    return S_OK;
  }
  // The module is one the core driver has loaded; it is not loaded here.
  HMODULE module = GetModuleHandleW(entry->Module);
  // A module that is not loaded fails the call, and with it the entry being read.
  if (!module) return LastErrorResult(E_FAIL);

  auto* text =
      static_cast<WCHAR*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, kDisplayNameChars * sizeof(WCHAR)));
  if (!text) return E_OUTOFMEMORY;
  const int length = LoadStringW(module, entry->StringId, text, kDisplayNameChars);
  // An absent or empty string with no error code set counts as success, and the name stays 0.
  if (length <= 0) {
    HeapFree(heap, 0, text);
    return LastErrorResult(S_OK);
  }
  // A failed shrink keeps the larger block.
  if (void* shrunk = HeapReAlloc(heap, 0, text, (length + 1) * sizeof(WCHAR)))
    text = static_cast<WCHAR*>(shrunk);
  *output = reinterpret_cast<ULONG_PTR>(text);
  return S_OK;
}

void FreeDisplayName(HANDLE heap, ULONG_PTR name) {
  if (name > kLargestStringId && heap) HeapFree(heap, 0, reinterpret_cast<void*>(name));
}

OptionEntry::~OptionEntry() {
  FreeDisplayName(Heap, DisplayName);
}

FeatureEntry::~FeatureEntry() {
  Empty();
}

// Also run at the start of each new read and after a failed one. Options go first, each freeing
// its own name through its destructor. Heap is kept, as the feature's name is freed on it.
void FeatureEntry::Empty() {
  delete[] Options;
  Options = nullptr;
  FreeDisplayName(Heap, DisplayName);
  DisplayName = 0;
  OptionCount = 0;
  SelectedOption = 0;
  Keyword = nullptr;
  KeywordEntry = &kDefaultKeywordEntry;
}

HRESULT FeatureEntry::Acquire(HANDLE heap, IPrintCoreHelper* core, const char* keyword) {
  // An entry already read for this keyword is kept. One without options does not pass this test
  // and is read again.
  if (Options && Keyword && keyword && lstrcmpA(Keyword, keyword) == 0) return S_OK;
  if (!core || !keyword) return E_INVALIDARG;
  Empty();

  auto fail = [this](HRESULT result) {
    Empty();
    return result;
  };
  // Set before the name is resolved, so that a later failure can free it through Empty.
  Heap = heap;
  Keyword = keyword;
  KeywordEntry = LookupKeyword(kFeatureKeywordMap, std::size(kFeatureKeywordMap), keyword);
  HRESULT result = ResolveDisplayName(heap, KeywordEntry, &DisplayName);
  if (FAILED(result)) return fail(result);

  PCSTR* options = nullptr;
  DWORD count = 0;
  result = core->EnumOptions(keyword, &options, &count);
  if (FAILED(result)) return fail(result);
  if (count != 0) {
    if (!options) return fail(E_FAIL);
    Options = new (std::nothrow) OptionEntry[count];
    if (!Options) return fail(E_OUTOFMEMORY);
    OptionCount = count;
    for (DWORD i = 0; i < count; ++i) {
      OptionEntry& option = Options[i];
      // Only the table row is kept, so an option the table lacks has "" as its keyword.
      option.KeywordEntry =
          LookupKeyword(kOptionKeywordMap, std::size(kOptionKeywordMap), options[i]);
      // Each option needs the heap before its name exists: if option 3 fails, Empty deletes the
      // array and the names of options 0 to 2 are freed on it.
      option.Heap = heap;
      result = ResolveDisplayName(heap, option.KeywordEntry, &option.DisplayName);
      if (FAILED(result)) return fail(result);
    }

    PCSTR current = nullptr;
    result = core->GetOption(nullptr, 0, keyword, &current);
    // E_FAIL is taken as "no current option" and selects the first; other failures discard the
    // entry.
    if (result == E_FAIL) {
      SelectedOption = 0;
    } else if (FAILED(result)) {
      return fail(result);
    } else {
      SelectedOption = 0;
      // A current option that matches no row's keyword, or a null one, leaves index 0 selected.
      for (DWORD i = 0; i < count && current; ++i)
        if (lstrcmpA(Options[i].KeywordEntry->Keyword, current) == 0) {
          SelectedOption = i;
          break;
        }
    }
  }
  return S_OK;
}

void FeatureList::Clear() {
  delete[] Features;
  Features = nullptr;
  FeatureCount = 0;
}

HRESULT FeatureList::Acquire(HANDLE heap, IPrintCoreHelper* core) {
  // A core that reported no features leaves the count at 0, so the next call asks it again.
  if (FeatureCount != 0) return S_OK;
  if (!core) return E_INVALIDARG;
  Heap = heap;
  PCSTR* keywords = nullptr;
  DWORD count = 0;
  HRESULT result = core->EnumFeatures(&keywords, &count);
  if (FAILED(result)) {
    Clear();
    return result;
  }
  if (count == 0) return S_OK;
  if (!keywords) return E_FAIL;
  Features = new (std::nothrow) FeatureEntry[count];
  if (!Features) return E_OUTOFMEMORY;
  // From here on the list counts as acquired, so a failure in the loop has to clear it; otherwise
  // the next call would accept a half-read list.
  FeatureCount = count;
  for (DWORD i = 0; i < count; ++i) {
    result = Features[i].Acquire(heap, core, keywords[i]);
    if (FAILED(result)) {
      Clear();
      return result;
    }
  }
  return S_OK;
}
