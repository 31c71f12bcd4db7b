// The owner of a spooler printer handle (OpenPrinterW).
#pragma once

#include <windows.h>
#include <winspool.h>

#include "unique_handle.h"

// OpenPrinterW leaves NULL on failure; openers of the package that return a handle give
// INVALID_HANDLE_VALUE. Neither is closed.
struct PrinterHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type printer) {
    return printer != nullptr && printer != INVALID_HANDLE_VALUE;
  }
  static void Close(Type printer) { ClosePrinter(printer); }
};
using UniquePrinterHandle = UniqueHandle<PrinterHandleTraits>;
