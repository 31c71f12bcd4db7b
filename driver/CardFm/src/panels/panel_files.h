// The panel temp files: six planes of up to two pages per job, entry 6 x plane set + plane of
// CRibbon::PanelFiles, named "<TempPrefix><name><thread id as %08x>.tmp".
#pragma once

#include "job/job_record.h"

// Opens (CREATE_ALWAYS) every entry that is not open yet; open entries keep their content.
// 1 when all twelve are open; 0 when one cannot be created, after closing the entries below
// it. The calling thread must be the job's own.
int CreatePanelFiles(CRibbon& job);

// Closes the open entries and deletes all twelve files. Returns 1.
int DeletePanelFiles(CRibbon& job);

// The file name of entry k; false when there is none (no temp folder, or a name too long).
bool PanelFileName(const CRibbon& job, int k, CHAR (&name)[MAX_PATH]);
