// Exports whose parts are not in this build yet: they fail cleanly, as for a strip that
// cannot be taken.
#include "format_library.h"

int ZOutputStrip(const BYTE* /*rows*/, UINT32 /*firstRow*/, UINT32 /*rowCount*/,
                 const BYTE* /*objectMap*/, void* /*reserved*/) {
  return 0;
}
