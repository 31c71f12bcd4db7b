// The check at the start of each document: the printer's ribbon against the job's.
#pragma once

#include <windows.h>
#include <prcomoem.h>

#include <cstdint>

// Runs after the document's page state is started, before the core's DrvStartDoc. Takes the
// job's page count into TotalPages. FALSE when the job was deleted.
BOOL CheckRibbonAtStartDoc(PDEVOBJ devobj);
