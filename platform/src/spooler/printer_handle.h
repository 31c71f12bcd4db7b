// What a printer handle names. Internal to winplat.
#pragma once

#include <winspool.h>

#include "core/handles.h"

#include <memory>
#include <string>
#include <vector>

namespace winplat::spooler {

class PrinterHandle : public KernelObject {
 public:
  PrinterHandle(std::u16string name, ACCESS_MASK access) : name_(std::move(name)), access_(access) {}
  ~PrinterHandle() override;

  const std::u16string& Name() const { return name_; }
  bool MayAdminister() const { return (access_ & PRINTER_ACCESS_ADMINISTER) != 0; }

  // The document in progress on this handle (0: none).
  DWORD job = 0;
  bool pageOpen = false;
  int spoolFd = -1;
  // The DEVMODE the handle was opened with; the jobs it starts carry it.
  std::vector<BYTE> devMode;

 private:
  std::u16string name_;
  ACCESS_MASK access_;
};

// The handle's object, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<PrinterHandle> LookupPrinter(HANDLE printer);

// Ends the handle's document; keeps what was written.
void FinishDocument(PrinterHandle& handle);

}  // namespace winplat::spooler
