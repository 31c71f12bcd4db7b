// Transceiver handles: OpenPrinterW of ",XcvPort <port name>". Internal to winplat.
#pragma once

#include <winspool.h>

#include <optional>

namespace winplat::spooler {

// Opens a transceiver when the name is one (the result of OpenPrinterW); nullopt otherwise.
std::optional<BOOL> OpenTransceiver(LPCWSTR name, LPHANDLE handle, ACCESS_MASK access);

}  // namespace winplat::spooler
