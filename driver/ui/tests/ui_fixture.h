// A fresh machine with the printer "V820", TLV820UI.dll loaded as the core loads it, and the
// records of one sheet as the core hands them to the plug-in.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>
#include <winspool.h>

#include <memory>

#include "devmode_call.h"
#include "fake_core.h"
#include "private_devmode.h"
#include "sheet_context.h"
#include "unique_handle.h"
#include "unique_printer.h"

namespace ui_test {

// The core's strings module, in a folder of its own beside the tests.
class CompstuiStrings {
 public:
  CompstuiStrings();
  bool Loaded() const { return static_cast<bool>(module_); }

 private:
  UniqueModule module_;
};

// One sheet's records: its DEVMODE with the private part, the core's page parameters, compstui.
struct Sheet {
  explicit Sheet(HANDLE printer);

  DEVMODEW publicDm = {};
  std::unique_ptr<PrivateDevmode> privateDm = std::make_unique<PrivateDevmode>();
  OEMUIOBJ uiObject = {};
  OEMUIPSPARAM params = {};
  ComPropSheetRecorder compstui;
  PROPSHEETUI_INFO info = {};

  // The context the pages were given.
  SheetContext* Context() const;
};

enum class SheetKind { Document, Device };

// A page window made from an added page's record, as the sheet makes it: the page procedure
// gets the record as WM_INITDIALOG's lParam.
class PageWindow {
 public:
  explicit PageWindow(const PROPSHEETPAGEW& page);
  ~PageWindow();
  HWND Handle() const { return window_; }
  // A property sheet notification; the page's answer as the sheet reads it (DWLP_MSGRESULT
  // when the procedure handled it).
  LRESULT Notify(UINT code);

 private:
  PROPSHEETPAGEW page_;
  HWND window_ = nullptr;
};

class UiPluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  IClassFactory* Factory();
  // Calls the sheet routine with the reason; the routine's HRESULT.
  HRESULT Call(Sheet& sheet, SheetKind kind, WORD reason, LPARAM lParam = 0);
  // INIT, with the page parameters as lParamInit.
  HRESULT Open(Sheet& sheet, SheetKind kind = SheetKind::Document);
  // Hands the core's interfaces to the plug-in.
  HRESULT Publish() { return plugin_->PublishDriverInterface(core_.get()); }

  winplat::testing::ScopedMachine machine_;
  // Outlive the plug-in object, which keeps the core helper to its end.
  std::unique_ptr<FakeCore> core_ = std::make_unique<FakeCore>();
  std::unique_ptr<CompstuiStrings> compstui_ = std::make_unique<CompstuiStrings>();
  UniqueModule library_;
  LPFNGETCLASSOBJECT getClassObject_ = nullptr;
  LPFNCANUNLOADNOW canUnloadNow_ = nullptr;
  IPrintOemUI2* plugin_ = nullptr;
  UniquePrinterHandle printer_;
};

}  // namespace ui_test
