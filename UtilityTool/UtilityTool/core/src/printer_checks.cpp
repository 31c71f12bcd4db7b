/*
 * Asks the Windows spooler about a printer: the jobs in its queue, whether one of them is
 * printing, and the kind of port it uses. Functions that take a name open the printer first, while
 * GetQueuedJobs works on a handle its caller already has. Printer info and job lists are fetched
 * in two calls, one for the size and one for the data, because the strings the structures point to
 * lie in the same buffer behind them.
 */
#include "printer_checks.h"

#include <memory>
#include <string_view>

#include "printercomm/printer_port.h"
#include "unique_printer.h"
#include <wide_string.h>

namespace {

constexpr WideStringView kTcpIpMonitor = TEXT("TELVORINE V820 TCP/IP Port Monitor");
constexpr WideStringView kTcpIpDescription = TEXT("TELVORINE V820 TCP/IP Port");

UniquePrinterHandle OpenNamedPrinter(const WCHAR* printerName) {
  UniquePrinterHandle printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), printer.Put(), nullptr)) return {};
  return printer;
}

bool ReadPrinterInfo(HANDLE printer, std::vector<BYTE>& buffer) {
  DWORD needed = 0;
  if (!GetPrinterW(printer, 2, nullptr, 0, &needed) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return false;
  // A size below the fixed structure counts as failure, so callers can cast the buffer without
  // checking it again.
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  buffer.assign(needed, 0);
  return GetPrinterW(printer, 2, buffer.data(), needed, &needed);
}

bool Equal(const WCHAR* text, WideStringView expected) {
  return text && WideStringView(text) == expected;
}

}  // namespace

BOOL GetQueuedJobs(HANDLE printer, QueuedJobs& queued) {
  queued = QueuedJobs{};
  if (!ReadPrinterInfo(printer, queued.printerInfo)) {
    queued = QueuedJobs{};
    return FALSE;
  }
  DWORD count = queued.Printer()->cJobs;
  DWORD needed = 0;
  DWORD returned = 0;
  if (!EnumJobsW(printer, 0, count, 2, nullptr, 0, &needed, &returned) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    queued = QueuedJobs{};
    return FALSE;
  }
  // An empty queue is a success: jobCount stays 0 and printerInfo stays filled.
  if (needed == 0) return TRUE;
  queued.jobs.assign(needed, 0);
  if (!EnumJobsW(printer, 0, count, 2, queued.jobs.data(), needed, &needed, &returned)) {
    queued = QueuedJobs{};
    return FALSE;
  }
  queued.jobCount = returned;
  return TRUE;
}

// TRUE needs a job with the printing bit set; a queue of jobs that only wait gives FALSE, as does
// a failed query.
BOOL HasQueuedJobs(const WCHAR* printerName) {
  UniquePrinterHandle printer = OpenNamedPrinter(printerName);
  if (!printer) return FALSE;
  QueuedJobs queued;
  if (!GetQueuedJobs(printer.Get(), queued)) return FALSE;
  for (DWORD i = 0; i < queued.jobCount; ++i)
    if (queued.Jobs()[i].Status & JOB_STATUS_PRINTING) return TRUE;
  return FALSE;
}

// Gives -1 for a failed query or an unrecognised monitor, and 0 when FindPort does not find the
// port.
int GetPrinterPortKind(const WCHAR* printerName) {
  if (!printerName || !*printerName) return -1;
  UniquePrinterHandle printer = OpenNamedPrinter(printerName);
  if (!printer) return -1;
  std::vector<BYTE> buffer;
  if (!ReadPrinterInfo(printer.Get(), buffer)) return -1;
  const WCHAR* portName = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPortName;
  if (!portName) return -1;
  // "USB001" is cut to "USB"; a name under three characters is compared whole.
  WideStringView prefix = WideStringView(portName).substr(0, 3);
  if (prefix == TEXT("USB")) return printercomm::PortKindUsb;
  if (prefix == TEXT("LPT")) return printercomm::PortKindLpt;
  if (prefix == TEXT("COM")) return printercomm::PortKindCom;
  printercomm::PrinterPort port;
  PORT_INFO_2W info{};
  if (!port.FindPort(portName, &info)) return 0;
  if (Equal(info.pMonitorName, kTcpIpMonitor) || Equal(info.pDescription, kTcpIpDescription))
    return printercomm::PortKindTcpIp;
  return -1;
}
