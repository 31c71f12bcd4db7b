// The core driver's features and options as the plug-in keeps them: read once through
// IPrintCoreHelper when the first sheet of a plug-in object is made, and three of them pushed
// back at apply so that the core's choices agree with the pages' settings.
#pragma once

#include <windows.h>
#include <prcomoem.h>

#include <cstddef>

// A keyword the plug-in knows, with the module and string id of its display name.
struct KeywordMapEntry {
  const char* Keyword;
  const WCHAR* Module;  // null: the string id itself is the display name
  WORD StringId;
};

// The entry of every keyword a map lacks: "" with string id IDS_UNKNOWN_NAME.
extern const KeywordMapEntry kDefaultKeywordEntry;
extern const KeywordMapEntry kFeatureKeywordMap[3];
extern const KeywordMapEntry kOptionKeywordMap[12];

// The first row equal to keyword (lstrcmpA), else the default entry; also for a null keyword.
const KeywordMapEntry* LookupKeyword(const KeywordMapEntry* map, size_t rows, const char* keyword);

// A display name: a string on a heap, or a bare string id (a value at most 0xFFFF).
// The entry's module must be loaded already. E_INVALIDARG without heap, entry or output.
HRESULT ResolveDisplayName(HANDLE heap, const KeywordMapEntry* entry, ULONG_PTR* output);
void FreeDisplayName(HANDLE heap, ULONG_PTR name);

class OptionEntry {
 public:
  virtual ~OptionEntry();

  // The option's identity: an option keeps no keyword of its own.
  const KeywordMapEntry* KeywordEntry = &kDefaultKeywordEntry;
  ULONG_PTR DisplayName = 0;
  HANDLE Heap = nullptr;
};

class FeatureEntry {
 public:
  virtual ~FeatureEntry();

  // Reads the feature's options and current option; on failure the entry is left empty.
  HRESULT Acquire(HANDLE heap, IPrintCoreHelper* core, const char* keyword);
  void Empty();

  const KeywordMapEntry* KeywordEntry = &kDefaultKeywordEntry;
  ULONG_PTR DisplayName = 0;
  DWORD OptionCount = 0;
  const char* Keyword = nullptr;  // the core's own string, not copied
  HANDLE Heap = nullptr;
  OptionEntry* Options = nullptr;
  DWORD SelectedOption = 0;
};

class FeatureList {
 public:
  FeatureList() = default;
  ~FeatureList() { Clear(); }
  FeatureList(const FeatureList&) = delete;
  FeatureList& operator=(const FeatureList&) = delete;

  // Reads every feature once; a list already read is kept as it is. Any failure leaves the
  // list empty and is returned.
  HRESULT Acquire(HANDLE heap, IPrintCoreHelper* core);
  void Clear();

  DWORD FeatureCount = 0;  // 0: not acquired
  HANDLE Heap = nullptr;
  FeatureEntry* Features = nullptr;
};

// Pushes Duplex, Orientation and ColorMode as the settings of the SheetContext in the page
// window's DWLP_USER choose them, by SetOptions without conflict resolution. A feature the list
// lacks is left out; an empty list pushes nothing (S_OK). The result of SetOptions, or of the
// failure before it: E_INVALIDARG without a list, core or context, E_FAIL for an option index
// the feature does not have.
HRESULT PushFeatureOptions(FeatureList* list, IPrintCoreHelper* core, HWND page);
