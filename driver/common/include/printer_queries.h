// How a printer is attached and what it reports of its ribbon, duplex unit and laminators.
#pragma once

#include <windows.h>

#include "private_devmode.h"

// Pass as `printer` to have the printer opened by its name (and closed again).
inline const HANDLE kOpenPrinterByName = INVALID_HANDLE_VALUE;

// The PortKind of the printer's port: 1 USB, 2 LPT, 3 COM (by the port name's first three
// characters), 4 the driver's TCP/IP port monitor, 5 the HID port monitor (by the spooler's
// port list); 0 for a port the list lacks; -1 on failure or for a port of another monitor.
// A given printer handle is left open.
int GetPortKind(const WCHAR* printerName, HANDLE printer);

// Reads the identity block of the printer `printerName` and writes what it reports into
// `record`: the ribbon mask, the duplex unit (a printer that reports a mask but no duplex unit
// also makes publicDm simplex), the laminators and, with AutoRbCheck 1, the ribbon (kept when
// the printer reports no ribbon code of 0..28). 1 when the record was updated; 0 for a port
// kind of -1 or an answer shorter than 40 bytes (the records unchanged); otherwise the identity
// read's result.
int QueryPrinterRibbon(PrivateDevmode* record, DEVMODEW* publicDm, const WCHAR* printerName,
                       HANDLE printer);
// The same for the printer that publicDm->dmDeviceName names (a name of at most 31
// characters).
int QueryPrinterRibbon(PrivateDevmode* record, DEVMODEW* publicDm, HANDLE printer);
