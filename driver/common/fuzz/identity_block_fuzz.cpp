// The identity block a printer answers the identity request with, as a faulty or hostile
// device may fill it, read through the ribbon query into a job's records; the records that
// come out must stay valid.
#include "devmode_call.h"
#include "printer_queries.h"
#include "private_devmode.h"
#include "ribbon_type.h"
#include "v820sim/printer.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/clock.h"
#include "winplat_testing/devices.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  static winplat::testing::ScopedClockScale fast(50);
  static std::unique_ptr<v820sim::Printer> printer = [] {
    v820sim::PrinterConfig config;
    config.address = winplat::testing::FreeLoopbackAddress();
    config.usb_socket = (machine.Root() / "usb.sock").string();
    auto started = std::make_unique<v820sim::Printer>(config);
    if (!started->Start()) std::abort();
    winplat::testing::AddUsbPrinter({.name = "v820", .socket = config.usb_socket});
    winplat::testing::AddPrinter({.name = TEXT("V820"), .port = TEXT("USB001")});
    return started;
  }();
  std::array<uint8_t, 256> identity{};
  std::memcpy(identity.data(), data, std::min(size, identity.size()));
  printer->SetIdentity(identity);

  auto record = std::make_unique<PrivateDevmode>();
  SetPrivateDevmodeDefaults(nullptr, record.get());
  record->AutoRbCheck = 1;
  DEVMODEW publicDm{};
  SetPublicDevmodeDefaults(nullptr, &publicDm);
  lstrcpynW(publicDm.dmDeviceName, TEXT("V820"), CCHDEVICENAME);
  if (QueryPrinterRibbon(record.get(), &publicDm, kOpenPrinterByName) == 1 &&
      (record->Ribbon < 0 || record->Ribbon >= kRibbonTypeCount || record->LaminatorConfig > 3))
    std::abort();  // a record no printer can print with
  ValidatePrivateDevmode(record.get());
  return 0;
}
