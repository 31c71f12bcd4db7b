// The document and page hooks: the object map's life, the page hand-over, the page records.
#include "hooks.h"
#include "object_map.h"
#include "page_collection.h"
#include "page_output.h"
#include "start_doc_check.h"

#include <cstring>
#include <new>

namespace {

// The last component of a document name (a separator in the first place does not count), cut
// to kDocumentNameChars.
void KeepDocumentName(RenderPdev& pdev, LPCWSTR name) {
  const int length = lstrlenW(name);
  int start = 0;
  // The search runs back from the end and stops before index 0: "C:\jobs\card.doc" keeps
  // "card.doc", and "/card" stays whole. A name that ends in a separator leaves an empty string.
  for (int i = length - 1; i >= 1; --i) {
    if (name[i] == TEXT('/') || name[i] == TEXT(':') || name[i] == TEXT('\\')) {
      start = i + 1;
      break;
    }
  }
  lstrcpynW(pdev.DocumentName, name + start, kDocumentNameChars + 1);
}

// The hand-over of the collected page, when there is one; FALSE when the document's libraries
// cannot be loaded.
bool HandOverCollectedPage(PDEVOBJ devobj, RenderPdev& pdev, int lastPage) {
  if (pdev.PageBuffer.Empty()) return true;
  // Only the first page loads the libraries; later pages use what it loaded, until HookEndDoc
  // frees them.
  if (pdev.PageNumber == 1 && !LoadDocumentLibraries(devobj)) return false;
  SharpenCollectedPage(devobj);
  ProcessCollectedPage(devobj, lastPage);
  return true;
}

}  // namespace

// Sets up the document's state once, then passes the call to the core. A repeated call while
// kDocumentStarted is set returns TRUE without reaching the core or resetting the page number, but
// it still makes the object map if there is none.
BOOL HookStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  RenderPdev& pdev = *device.pdev;
  if (pdev.ObjectMap.Empty()) {
    const CardRect card = CardSizeOf(device.devobj);
    if (!pdev.ObjectMap.Allocate(static_cast<DWORD>(card.Width) * card.Height)) return FALSE;
    pdev.ObjectMap.Fill(kObjectMapEmpty);
  }
  if ((pdev.Flags & kDocumentStarted) != 0) return TRUE;

  pdev.JobId = dwJobId;
  if (pwszDocName != nullptr) KeepDocumentName(pdev, pwszDocName);
  pdev.PageNumber = 0;
  try {
    pdev.GeometryRecords.push_back(CurrentGeometry(device.devobj));
  } catch (const std::bad_alloc&) {
    // The exception must not leave the hook, as the core calling it expects only a BOOL.
    return FALSE;
  }
  pdev.Flags |= kDocumentStarted;
  if (!CheckRibbonAtStartDoc(device.devobj)) return FALSE;

  auto unidrv = UnidrvFunction<PFN_DrvStartDoc>(pdev, kSlotStartDoc);
  return unidrv != nullptr ? unidrv(pso, pwszDocName, dwJobId) : FALSE;
}

// A page is handed over when the next one starts, since only then is it known not to be the last;
// hence the 0 for lastPage. The hand-over has to come before the map and the collection are
// cleared for the new page, and before the new page record is opened.
BOOL HookStartPage(SURFOBJ* pso) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  RenderPdev& pdev = *device.pdev;
  if (pso->pvBits != nullptr) std::memset(pso->pvBits, 0xFF, pso->cjBits);
  if (!HandOverCollectedPage(device.devobj, pdev, 0)) return FALSE;
  // HookStartDoc sets the page number to 0, so the first page has no earlier page to clear away.
  if (pdev.PageNumber >= 1 && pdev.BandRows() > 0) {
    pdev.ObjectMap.Fill(kObjectMapEmpty);
    ClearPageCollection(pdev);
  }
  OpenPageRecord(device.devobj);
  auto unidrv = UnidrvFunction<PFN_DrvStartPage>(pdev, kSlotStartPage);
  return unidrv != nullptr ? unidrv(pso) : FALSE;
}

BOOL HookEndDoc(SURFOBJ* pso, FLONG fl) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  RenderPdev& pdev = *device.pdev;
  if (!pdev.PageBuffer.Empty()) {
    // No further HookStartPage follows the last page, so it is handed over here, with lastPage 1.
    // The libraries and the geometry records must outlive this call.
    if (!HandOverCollectedPage(device.devobj, pdev, 1)) return FALSE;
    pdev.GeometryRecords.clear();
    pdev.GeometryRecords.shrink_to_fit();
    FreeDocumentLibraries(pdev);
    ClearPageCollection(pdev);
  }
  // These are freed even when no page was collected. An empty object map is also what makes the
  // next HookStartDoc allocate one, by the card size of that time.
  pdev.PageBuffer.Free();
  pdev.Scratch.Free();
  pdev.ObjectMap.Free();
  // The next document on this device starts afresh.
  pdev.Flags &= ~kDocumentStarted;
  auto unidrv = UnidrvFunction<PFN_DrvEndDoc>(pdev, kSlotEndDoc);
  return unidrv != nullptr ? unidrv(pso, fl) : FALSE;
}

BOOL HookSendPage(SURFOBJ* pso) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  // The hook adds nothing of its own, but it stands in the core's place in the table, so the
  // stored function has to be called from here.
  auto unidrv = UnidrvFunction<PFN_DrvSendPage>(*device.pdev, kSlotSendPage);
  return unidrv != nullptr ? unidrv(pso) : FALSE;
}

BOOL HookStartBanding(SURFOBJ* pso, POINTL* pptl) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvStartBanding>(*device.pdev, kSlotStartBanding);
  return unidrv != nullptr ? unidrv(pso, pptl) : FALSE;
}

BOOL HookNextBand(SURFOBJ* pso, POINTL* pptl) {
  const HookDevice device = DeviceOf(pso);
  if (!device) return FALSE;
  auto unidrv = UnidrvFunction<PFN_DrvNextBand>(*device.pdev, kSlotNextBand);
  return unidrv != nullptr ? unidrv(pso, pptl) : FALSE;
}
