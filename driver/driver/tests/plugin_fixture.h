// A fresh machine with a printer "V820", and TLV820.dll loaded by the printer core stand-in.
#pragma once

#include <gtest/gtest.h>
#include <winplat_testing/clock.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include <memory>

#include "printer_core/printer_core.h"
#include "render_pdev.h"

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winplat::testing::AddPrinter({});
    std::string error;
    core_ = printer_core::PrinterCore::Load(TEXT("TLV820.dll"), &error);
    ASSERT_NE(core_, nullptr) << error;
  }

  printer_core::PrinterCore& Core() { return *core_; }

  static RenderPdev& Pdev(printer_core::CoreDevice& device) {
    return *static_cast<RenderPdev*>(device.Devobj().pdevOEM);
  }
  static PrivateDevmode& Private(printer_core::CoreDevice& device) {
    return *reinterpret_cast<PrivateDevmode*>(device.PrivateDevmode());
  }

  winplat::testing::ScopedMachine machine_;
  // Each device tells the status monitor, which does not run here, so the client tries for
  // half a second: on a fast clock. Nothing here awaits an answer that must come in time.
  winplat::testing::ScopedClockScale clock_{20};
  std::unique_ptr<printer_core::PrinterCore> core_;
};

// Portrait at 600 dpi on the plug-in's defaults; `edit` changes the private part further.
inline printer_core::JobOptions PortraitJob(
    std::function<void(DEVMODEW&, PrivateDevmode&)> edit = nullptr) {
  printer_core::JobOptions options;
  options.configure = [edit](DEVMODEW& publicDm, BYTE* privateDm) {
    publicDm.dmOrientation = DMORIENT_PORTRAIT;
    publicDm.dmDuplex = DMDUP_SIMPLEX;
    if (edit) edit(publicDm, *reinterpret_cast<PrivateDevmode*>(privateDm));
  };
  return options;
}
