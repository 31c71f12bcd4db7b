// The JobHeader of each page handed to the format library.
#pragma once

#include <windows.h>
#include <prcomoem.h>

#include "job_header_record.h"
#include "render_pdev.h"

// The side block of a page: which of the two the page uses and whether that block asks for a
// 180-degree turn.
struct SideChoice {
  const SideSettings* side;  // null when no rule selects a block
  DWORD flip;
};
SideChoice ChooseJobSide(const PrivateDevmode& dm, const DEVMODEW& publicDm, WORD docDuplex,
                         DWORD pageNumber);

// The document's duplex as the header carries it: the private override when it is on, else
// the public dmDuplex.
WORD DocDuplexOf(const PrivateDevmode& dm, const DEVMODEW& publicDm);

// 0.1 mm in 600-dpi dots, rounded to the nearest dot.
INT32 TenthsMmToDots(SHORT tenths);

// Builds the header of the page the device is handing over. The printer's information and the
// user's name are read here; when either cannot be read its fields keep their fall-backs.
void BuildJobHeader(JobHeader* header, PDEVOBJ devobj);
