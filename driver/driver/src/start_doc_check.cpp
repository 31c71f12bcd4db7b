// The start-of-document check until the ribbon query is bound: every document goes on.
#include "start_doc_check.h"

BOOL CheckRibbonAtStartDoc(PDEVOBJ /*devobj*/) {
  return TRUE;
}
