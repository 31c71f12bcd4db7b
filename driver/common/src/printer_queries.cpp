/*
 * Works out what kind of port a printer is on, and fills the devmode records from the identity
 * block the printer returns. The port's kind comes from the start of its name or, failing that,
 * from the monitor and description texts of the port list. The ribbon query needs a usable port
 * kind before it reads the block, and writes to the records only once the block has passed its
 * length and range checks.
 */
#include "printer_queries.h"

#include "printercomm/identity_block.h"
#include "printercomm/printer_port.h"
#include "ribbon_type.h"
#include "system_helpers.h"
#include "unique_printer.h"

#include <cstdlib>
#include <memory>

namespace {

// Laminator configurations: 0 none, 1 one, 2 or 3 two.
constexpr BYTE kMaxLaminatorConfig = 3;

struct PortPrefix {
  const WCHAR* prefix;
  int kind;
};
// Only the first three characters are compared, and case counts: "USB001" matches the first row,
// "usb001" none.
constexpr PortPrefix kPortPrefixes[] = {
    {.prefix = TEXT("USB"), .kind = printercomm::PortKindUsb},
    {.prefix = TEXT("LPT"), .kind = printercomm::PortKindLpt},
    {.prefix = TEXT("COM"), .kind = printercomm::PortKindCom},
};

enum class PortField { Monitor, Description };
struct PortText {
  PortField field;
  const WCHAR* text;
  int kind;
};
// Compared exactly, in this order.
constexpr PortText kPortTexts[] = {
    {.field = PortField::Monitor,
     .text = TEXT("TELVORINE V820 TCP/IP Port Monitor"),
     .kind = printercomm::PortKindTcpIp},
    {.field = PortField::Description,
     .text = TEXT("TELVORINE V820 TCP/IP Port"),
     .kind = printercomm::PortKindTcpIp},
    {.field = PortField::Monitor,
     .text = TEXT("V820 HID Port Monitor"),
     .kind = printercomm::PortKindHid},
    {.field = PortField::Description,
     .text = TEXT("V820 HID Port"),
     .kind = printercomm::PortKindHid},
};

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

// Builds the value byte by byte, so neither alignment nor host byte order matters: 01 02 00 00
// gives 0x0201, or 513.
DWORD GetU32Le(const BYTE* bytes) {
  return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
         static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

bool Equals(const WCHAR* text, const WCHAR* expected) {
  return text && wcscmp(text, expected) == 0;
}

// Tells two misses apart: PortKindNone when the port is not found, -1 when it is found but neither
// of its texts is known.
int KindOfListedPort(printercomm::PrinterPort& port, const WCHAR* portName) {
  PORT_INFO_2W record{};
  if (!port.FindPort(portName, &record)) return printercomm::PortKindNone;
  for (const PortText& row : kPortTexts) {
    const WCHAR* text = row.field == PortField::Monitor ? record.pMonitorName : record.pDescription;
    if (Equals(text, row.text)) return row.kind;
  }
  return -1;
}

}  // namespace

int GetPortKind(const WCHAR* printerName, HANDLE printer) {
  if (!printerName) return -1;
  printercomm::PrinterPort port;
  UniquePrinterHandle opened;
  // A handle opened here belongs to opened and ends with this call; a handle passed in stays the
  // caller's.
  if (printer == kOpenPrinterByName) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &handle, nullptr)) return -1;
    opened = UniquePrinterHandle(handle);
    printer = handle;
  }
  std::unique_ptr<PRINTER_INFO_2W, FreeDeleter> info(GetPrinterInfo2(printer));
  if (!info || !info->pPortName) return -1;
  for (const PortPrefix& row : kPortPrefixes)
    if (wcsncmp(info->pPortName, row.prefix, 3) == 0) return row.kind;
  return KindOfListedPort(port, info->pPortName);
}

int QueryPrinterRibbon(PrivateDevmode* record, DEVMODEW* publicDm, const WCHAR* printerName,
                       HANDLE printer) {
  if (!record || !publicDm) return 0;
  const SHORT rememberedRibbon = record->Ribbon;
  if (GetPortKind(printerName, printer) == -1) return 0;

  printercomm::PrinterIdentityBlock block{};
  DWORD length = 0;
  int result = printercomm::PrinterPort().ReadIdentityBlock(
      printerName, reinterpret_cast<BYTE*>(&block), sizeof block, &length);
  // Any other result goes to the caller unchanged, so the return value is not limited to 0 and 1.
  if (result != 1) return result;
  if (length < printercomm::kIdentityBlockMinimum) return 0;
  // A block whose ribbon or laminators no printer reports is not an answer.
  if (block.ribbonType >= kRibbonTypeCount || block.laminators > kMaxLaminatorConfig) return 0;

  // A zero mask counts as no information: the old mask stays and a duplex unit is assumed. With
  // bit 0 of duplexUnit clear, a mask of 0x10 therefore gives HasDuplexUnit 0 and simplex
  // printing, while a mask of 0 gives HasDuplexUnit 1.
  const DWORD mask = GetU32Le(block.ribbonMask);
  if (mask != 0) record->PrinterRibbonMask = mask;
  if (GetU32Le(block.duplexUnit) & 1) {
    record->HasDuplexUnit = 1;
  } else if (mask != 0) {
    record->HasDuplexUnit = 0;
    publicDm->dmDuplex = DMDUP_SIMPLEX;
  } else {
    record->HasDuplexUnit = 1;
  }
  record->LaminatorConfig = block.laminators;
  // The printer's ribbon replaces the chosen one only while automatic checking is on.
  if (record->AutoRbCheck == 1 && block.ribbonType != rememberedRibbon)
    record->Ribbon = block.ribbonType;
  return 1;
}

int QueryPrinterRibbon(PrivateDevmode* record, DEVMODEW* publicDm, HANDLE printer) {
  if (!publicDm) return 0;
  // dmDeviceName need not be terminated when the name fills it.
  WCHAR printerName[CCHDEVICENAME + 1] = {};
  lstrcpynW(printerName, publicDm->dmDeviceName, CCHDEVICENAME + 1);
  return QueryPrinterRibbon(record, publicDm, printerName, printer);
}
