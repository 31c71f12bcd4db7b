// The page output until the format library is bound: a collected page is closed and its marks
// cleared, so the next page collects as it would after a hand-over.
#include "page_output.h"

#include "object_map.h"
#include "page_collection.h"

BOOL LoadDocumentLibraries(PDEVOBJ /*devobj*/) {
  return TRUE;
}

void SharpenCollectedPage(PDEVOBJ /*devobj*/) {}

BOOL ProcessCollectedPage(PDEVOBJ devobj, int /*lastPage*/) {
  PdevOf(devobj)->ObjectMap.Fill(kObjectMapEmpty);
  ClosePageRecord(devobj);
  return TRUE;
}

void FreeDocumentLibraries(RenderPdev& pdev) {
  pdev.Libraries = {};
}
