// The owner of a spooler printer handle (OpenPrinterW).
#pragma once

#include <windows.h>
#include <winspool.h>

#include "unique_handle.h"

struct PrinterHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type printer) { return printer != nullptr; }
  static void Close(Type printer) { ClosePrinter(printer); }
};
using UniquePrinterHandle = UniqueHandle<PrinterHandleTraits>;
