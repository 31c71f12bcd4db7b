// Waiting for the printer to answer again after a command that restarts it.
#pragma once

#include <windows.h>

#include "critical_section.h"

// Blocks 5 to about 25 seconds: after 5 s one identity read without the lock, then up to 11
// reads under transactionLock (re-entrant: the caller may hold it), 2 s apart. 1 as soon as a
// locked read is answered; when none is, the first read's outcome (1 answered, 0 not). A
// TCP/IP printer found on the network that does not answer its query counts as no answer.
int WaitForPrinterRestart(const WCHAR* printerName, CriticalSection& transactionLock);
