// Spooler checks of the utility: is a job printing, and how is the printer attached.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <vector>

// The printer's PRINTER_INFO_2 and its jobs at level 2, in buffers the record owns.
struct QueuedJobs {
  std::vector<BYTE> printerInfo;
  std::vector<BYTE> jobs;
  DWORD jobCount = 0;

  const PRINTER_INFO_2W* Printer() const {
    return reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo.data());
  }
  const JOB_INFO_2W* Jobs() const { return reinterpret_cast<const JOB_INFO_2W*>(jobs.data()); }
};

// TRUE with the printer information and the first cJobs jobs (none when the queue is empty),
// FALSE with both empty.
BOOL GetQueuedJobs(HANDLE printer, QueuedJobs& queued);

// TRUE when a job of the printer's spool queue has JOB_STATUS_PRINTING set; FALSE when none
// has, or the printer or its queue cannot be read.
BOOL HasQueuedJobs(const WCHAR* printerName);

// How the printer is attached: 1 USB, 2 LPT, 3 COM (by the port name's first three
// characters), 4 a port of the TCP/IP port monitor, 0 a port the spooler does not list, -1
// no name, a printer that cannot be read, or a port of any other monitor (HID included).
int GetPrinterPortKind(const WCHAR* printerName);
