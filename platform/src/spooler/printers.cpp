/*
 * Opens, closes and describes printers. OpenPrinterW comes first: it resolves a name to a stored
 * printer or a port's transceiver and puts an object with the name and granted access behind the
 * HANDLE. Later calls turn the HANDLE back into that object through LookupPrinter, and GetPrinterW
 * then loads the printer's record afresh, so changes made since the opening show up. The DEVMODE
 * helpers choose between the user's and the printer's default and also serve the calls that set or
 * measure them.
 */
#include <winspool.h>

#include "core/text.h"
#include "core/machine.h"
#include "files/system_folders.h"
#include "spooler/info_writer.h"
#include "spooler/printer_handle.h"
#include "spooler/store.h"
#include "spooler/xcv.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace winplat::spooler {

// Runs when the last shared_ptr to the object goes, so a call still holding the handle delays it.
// A document left open at that point is finished here instead of staying in progress.
PrinterHandle::~PrinterHandle() {
  if (job) FinishDocument(*this);
}

std::shared_ptr<PrinterHandle> LookupPrinter(HANDLE printer) {
  auto handle = LookupHandleAs<PrinterHandle>(printer);
  if (!handle) SetLastError(ERROR_INVALID_HANDLE);
  return handle;
}

std::vector<BYTE> ReadDefaultDevMode(const std::u16string& printer) {
  return ReadDevModeFile(PrinterDir(printer) / "devmode.bin");
}

// The user's file lies in the printer's folder next to devmode.bin. Escaping the user name keeps
// it a single path component, whatever characters it contains.
std::filesystem::path UserDevModePath(const std::u16string& printer) {
  return PrinterDir(printer) / ("user." + EscapeName(MachineUserName()) + ".devmode.bin");
}

std::vector<BYTE> ReadUserDevMode(const std::u16string& printer) {
  return ReadDevModeFile(UserDevModePath(printer));
}

// An empty result stands for a missing file as well as a malformed one, so a damaged user default
// also falls back to the printer's.
std::vector<BYTE> EffectiveDevMode(const std::u16string& printer) {
  std::vector<BYTE> user = ReadUserDevMode(printer);
  return user.empty() ? ReadDefaultDevMode(printer) : user;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL OpenPrinterW(LPWSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  // Absent defaults or a DesiredAccess of 0 mean plain use. That lacks the administer bit, so
  // SetPrinterDataExW, for one, answers ERROR_ACCESS_DENIED on such a handle.
  ACCESS_MASK access = defaults && defaults->DesiredAccess ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
  if (printerName)
    if (std::optional<BOOL> opened = OpenTransceiver(printerName, printer, access)) return *opened;
  // Reached when the name has no transceiver prefix. A transceiver name with an unusable port has
  // already returned FALSE above and is not tried as a printer.
  auto entry = printerName ? LoadPrinter(printerName) : std::nullopt;
  if (!entry) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // Keeps the name as the record spells it, which may differ in case from what the caller passed.
  auto handle = std::make_shared<PrinterHandle>(entry->name, access);
  if (defaults && defaults->pDevMode) {
    const auto* dm = reinterpret_cast<const BYTE*>(defaults->pDevMode);
    // The record is copied with its private driver bytes, so the caller may release its own after
    // the call.
    handle->devMode.assign(dm, dm + defaults->pDevMode->dmSize + defaults->pDevMode->dmDriverExtra);
  }
  *printer = winplat::InsertHandle(std::move(handle));
  return TRUE;
}

// The object found by the lookup is a temporary that is gone before RemoveHandle runs, so this
// function does not itself hold back the destructor that finishes an open document.
BOOL ClosePrinter(HANDLE printer) {
  if (!LookupPrinter(printer)) return FALSE;
  winplat::RemoveHandle(printer);
  return TRUE;
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto handle = LookupPrinter(printer);
  if (!handle) return FALSE;
  auto entry = LoadPrinter(handle->Name());
  if (!entry) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  switch (level) {
    case 1: {
      InfoWriter w(sizeof(PRINTER_INFO_1W));
      // Name "A", driver "B" and location "C" give "A,B,C"; an empty location leaves the trailing
      // comma.
      w.String(offsetof(PRINTER_INFO_1W, pDescription), entry->name + u"," + entry->driver + u"," + entry->location);
      w.String(offsetof(PRINTER_INFO_1W, pName), entry->name);
      w.String(offsetof(PRINTER_INFO_1W, pComment), entry->comment);
      return w.Deliver(buffer, size, needed);
    }
    case 2: {
      InfoWriter w(sizeof(PRINTER_INFO_2W));
      w.String(offsetof(PRINTER_INFO_2W, pServerName), u"");
      w.String(offsetof(PRINTER_INFO_2W, pPrinterName), entry->name);
      w.String(offsetof(PRINTER_INFO_2W, pShareName), u"");
      w.String(offsetof(PRINTER_INFO_2W, pPortName), entry->port);
      w.String(offsetof(PRINTER_INFO_2W, pDriverName), entry->driver);
      w.String(offsetof(PRINTER_INFO_2W, pComment), entry->comment);
      w.String(offsetof(PRINTER_INFO_2W, pLocation), entry->location);
      w.String(offsetof(PRINTER_INFO_2W, pSepFile), u"");
      w.String(offsetof(PRINTER_INFO_2W, pPrintProcessor), u"winprint");
      w.String(offsetof(PRINTER_INFO_2W, pDatatype), u"RAW");
      w.String(offsetof(PRINTER_INFO_2W, pParameters), u"");
      // Shows what a job of this user would start from, the user's default before the printer's,
      // while levels 8 and 9 report the two separately.
      w.Blob(offsetof(PRINTER_INFO_2W, pDevMode), EffectiveDevMode(entry->name));
      w.Dword(offsetof(PRINTER_INFO_2W, Attributes), entry->attributes);
      w.Dword(offsetof(PRINTER_INFO_2W, Priority), 1);
      w.Dword(offsetof(PRINTER_INFO_2W, DefaultPriority), 1);
      w.Dword(offsetof(PRINTER_INFO_2W, Status), entry->status);
      // ListJobs filters by printer alone, so complete jobs whose records still exist are counted
      // too. It loads the record of each job on the machine to do so.
      w.Dword(offsetof(PRINTER_INFO_2W, cJobs), static_cast<DWORD>(ListJobs(entry->name).size()));
      return w.Deliver(buffer, size, needed);
    }
    case 4: {
      InfoWriter w(sizeof(PRINTER_INFO_4W));
      w.String(offsetof(PRINTER_INFO_4W, pPrinterName), entry->name);
      w.Dword(offsetof(PRINTER_INFO_4W, Attributes), entry->attributes);
      return w.Deliver(buffer, size, needed);
    }
    // Both structures consist of a single pDevMode, so one layout serves the two levels. Level 9
    // does not fall back to the printer's default when the user has none.
    case 8:
    case 9: {
      InfoWriter w(sizeof(PRINTER_INFO_8W));
      w.Blob(offsetof(PRINTER_INFO_8W, pDevMode),
             level == 8 ? ReadDefaultDevMode(entry->name) : ReadUserDevMode(entry->name));
      return w.Deliver(buffer, size, needed);
    }
    default:
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
  }
}
