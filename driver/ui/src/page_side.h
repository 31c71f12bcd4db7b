// Which block of the "Graphic" setting (FrontSide followed by BackSide) a Graphics page and
// the dialogs it opens edit.
#pragma once

#include <windows.h>

#include "sheet_context.h"

inline constexpr int kFrontSideBlock = 0;
inline constexpr int kBackSideBlock = 1;

// The pages exchange their blocks for a one-sided job on the back (dmDuplex 1 with UseBack 1
// or 3) and for a two-sided job with the sides exchanged (UseBack 2 or 3).
inline bool PageSidesSwapped(SHORT duplex, SHORT useBack) {
  if (duplex == 1) return useBack == 1 || useBack == 3;
  return useBack == 2 || useBack == 3;
}

// kFrontSideBlock or kBackSideBlock for `page` (2 "Graphics", 3 "Graphics(Back)") with the
// public dmDuplex and the private UseBack; -1 for another page.
inline int PageSideBlock(SHORT duplex, SHORT useBack, DWORD page) {
  if (page != 2 && page != 3) return -1;
  const int own = page == 2 ? kFrontSideBlock : kBackSideBlock;
  return PageSidesSwapped(duplex, useBack) ? 1 - own : own;
}

// The same with dmDuplex and UseBack read directly from the context's records; -1 for another
// page or without both records.
inline int PageSideBlock(const SheetContext* context, DWORD page) {
  if (!context || !context->PublicDm || !context->PrivateDm) return -1;
  return PageSideBlock(context->PublicDm->dmDuplex, context->PrivateDm->UseBack, page);
}
