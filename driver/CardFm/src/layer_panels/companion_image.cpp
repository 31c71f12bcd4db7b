#include "layer_panels/companion_image.h"

#include <algorithm>
#include <iterator>

#include "docdata/document_data.h"
#include <wide_string.h>

namespace {

// Value-name suffixes by layer index.
constexpr LPCWSTR kLayerSuffixes[kLayerCount] = {TEXT("H_1"), TEXT("I_1"), TEXT("S_1"),
                                                 TEXT("F_1")};

}  // namespace

bool FindCompanionImage(const CRibbon& job, int layer, WideString& path) {
  if (layer < 0 || layer >= kLayerCount) return false;
  // The caller's document name, cut at its field's end.
  const WCHAR* name = job.Doc.DocumentName;
  const WideString document(name, std::find(name, std::end(job.Doc.DocumentName), WCHAR{0}));
  return GetPanelImagePath(job.PrinterHandle, document.c_str(), path,
                           static_cast<WORD>(job.PageCount), kLayerSuffixes[layer]);
}
