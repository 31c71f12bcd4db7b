// The printer driver UI's side of the spooler, under the name the code includes.
#pragma once

#include <windows.h>
#include <winspool.h>

// Events a printer driver's UI is told of: the driver installed on or removed from the
// machine, a printer of the driver added or deleted.
#define DRIVER_EVENT_INITIALIZE 0x00000001
#define DRIVER_EVENT_DELETE 0x00000002
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
