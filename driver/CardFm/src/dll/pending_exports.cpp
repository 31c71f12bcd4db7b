// Exports whose parts are not in this build yet: they fail cleanly, as for a caller whose
// strip or image cannot be taken.
#include "format_library.h"

int ZOutputStrip(const BYTE* /*rows*/, UINT32 /*firstRow*/, UINT32 /*rowCount*/,
                 const BYTE* /*objectMap*/, void* /*reserved*/) {
  return 0;
}

int UnsharpMaskImg(int /*width*/, UINT32 /*height*/, int /*bitsPerPixel*/, UINT32 /*rowLength*/,
                   const BYTE* /*image*/, UINT32 /*length*/, HGLOBAL* /*result*/,
                   int* /*resultLength*/, float /*radius*/, float /*amount*/) {
  return 0;
}
