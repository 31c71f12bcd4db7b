// Which side block of the "Graphic" setting (FrontSide followed by BackSide) a Graphics page
// shows and edits, and with it every dialog opened from that page.
#pragma once

#include <windows.h>

#include "sheet_context.h"

// Page numbers of the two Graphics pages (SheetContext::ActivePage).
inline constexpr DWORD kGraphicsFrontPage = 2;  // "Graphics"
inline constexpr DWORD kGraphicsBackPage = 3;   // "Graphics(Back)"

// Block indexes of "Graphic".
inline constexpr int kFrontBlock = 0;
inline constexpr int kBackBlock = 1;

// The pages change blocks when single-sided printing goes to the back (UseBack 1 or 3), or when
// two-sided printing exchanges the sides (UseBack 2 or 3).
inline bool PageSidesSwapped(SHORT duplex, SHORT useBack) {
  if (duplex == DMDUP_SIMPLEX) return useBack == 1 || useBack == 3;
  return useBack == 2 || useBack == 3;
}

// kFrontBlock or kBackBlock for page `pageNumber`; -1 for a number that is no Graphics page.
inline int PageSideBlock(SHORT duplex, SHORT useBack, DWORD pageNumber) {
  if (pageNumber != kGraphicsFrontPage && pageNumber != kGraphicsBackPage) return -1;
  const bool back = (pageNumber == kGraphicsBackPage) != PageSidesSwapped(duplex, useBack);
  return back ? kBackBlock : kFrontBlock;
}

// The same with dmDuplex read from the public DEVMODE and UseBack from the PrivateDevmode as
// they stand; -1 without either record.
inline int PageSideBlock(const SheetContext* context, DWORD pageNumber) {
  if (!context || !context->PublicDm || !context->PrivateDm) return -1;
  return PageSideBlock(context->PublicDm->dmDuplex, context->PrivateDm->UseBack, pageNumber);
}

// The block `index` of a whole "Graphic" buffer.
inline SideSettings* GraphicBlock(SideSettings (&graphic)[2], int index) {
  return index == kBackBlock ? &graphic[1] : &graphic[0];
}
