/*
 * Waits for a printer to come back by reading its identity block until it answers. After a fixed
 * pause it reads once before taking the transaction lock itself, then repeats the read under that
 * lock.
 */
#include "printer_restart.h"

#include "printercomm/printer_port.h"

namespace {

constexpr DWORD kRestartPauseMs = 5000;
constexpr DWORD kRetryPauseMs = 2000;
constexpr int kLockedReads = 11;
constexpr DWORD kIdentityBlockSize = 40;

bool Answers(printercomm::PrinterPort& port, const WCHAR* printerName) {
  BYTE block[kIdentityBlockSize] = {};
  DWORD length = 0;
  return port.ReadIdentityBlock(printerName, block, sizeof block, &length) == 1;
}

}  // namespace

int WaitForPrinterRestart(const WCHAR* printerName, CriticalSection& transactionLock) {
  Sleep(kRestartPauseMs);
  printercomm::PrinterPort port;
  int first = Answers(port, printerName) ? 1 : 0;
  const ScopedLock hold(transactionLock);
  // An answer to the first read still counts if all the locked reads fail.
  int result = first;
  for (int read = 1; read <= kLockedReads; ++read) {
    if (Answers(port, printerName)) {
      result = 1;
      break;
    }
    // No pause follows the last read: 11 reads have 10 pauses, 20 s in all.
    if (read < kLockedReads) Sleep(kRetryPauseMs);
  }
  return result;
}
