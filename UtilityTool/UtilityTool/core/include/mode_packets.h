// The mode packets that bracket maintenance commands and some parameter transfers.
#pragma once

#include <windows.h>

#include "printercomm/printer_port.h"

// Sends mode packet n (0, 1 or 2). With an open link (*link not 0) it goes through
// commandPort, the port that opened that link, which stays open; with none the printer is
// opened into *link and *kind on a port of the call's own and closed afterwards. Packet 0
// reads a reply, packets 1 and 2 only write. A link that cannot be opened or written, and for
// packet 0 a busy reply, show their message box owned by `owner` and give FALSE; anything
// else gives TRUE, for packet 0 a read that failed or timed out included. The caller holds
// the transaction lock.
BOOL SendModePacket(int n, printercomm::PrinterPort& commandPort, const WCHAR* printerName,
                    HWND owner, HANDLE* link, printercomm::PortKind* kind);
