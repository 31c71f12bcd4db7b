// The document's page output: the libraries bound for it and the hand-over of each collected
// page, called by DrvStartPage (the previous page) and DrvEndDoc (the last page).
#pragma once

#include <windows.h>
#include <prcomoem.h>

#include "render_pdev.h"

// Loads and binds the format library, then the colour library, from the plug-in's folder for
// the document's first page. FALSE when either cannot be loaded.
BOOL LoadDocumentLibraries(PDEVOBJ devobj);
// Lets the format library sharpen the collected page when the page's side asks for it.
void SharpenCollectedPage(PDEVOBJ devobj);
// Hands the collected page over; lastPage 1 also ends the document and the job. A page whose
// conversion ran to its end is closed (ClosePageRecord) and leaves the object map empty.
BOOL ProcessCollectedPage(PDEVOBJ devobj, int lastPage);
// Frees the document's libraries and clears their entry points.
void FreeDocumentLibraries(RenderPdev& pdev);
