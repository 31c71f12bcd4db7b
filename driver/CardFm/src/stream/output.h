// The one output routine of the format library: every packet goes through WritePacket to the
// job's printer, is counted, and is kept in the copies file while copies are asked for.
#pragma once

#include "job/job_record.h"

// Installs SendPacketToPrinter as the routine that WritePacket calls; ZStartDoc does so.
// Before the first install in the process WritePacket writes nothing and returns 0.
void InstallOutputRoutine();

// Hands length bytes to the output routine under the job's OutputKind; adds them to
// BytesWritten when the routine succeeds. Returns the routine's result (non-zero = written).
int WritePacket(CRibbon& job, const void* data, DWORD length);

// Writes the packet to PrinterHandle and keeps it in the copies file as kind asks; after an
// end-of-page packet without collation it replays the card Doc.Copies - 1 times. 1 = done.
// Without a printer handle nothing is written and the result is 1.
int SendPacketToPrinter(CRibbon& job, const BYTE* data, DWORD length, BYTE kind);

// Collated copies at the end of the job: replays the copies file Doc.Copies - 1 times to the
// printer. The bytes are neither counted nor kept; the file is released afterwards.
void ReplayCollatedCopies(CRibbon& job);

// Closes the copies file when it is open and deletes it; CopiesFile is invalid afterwards.
void ReleaseCopiesFile(CRibbon& job);
