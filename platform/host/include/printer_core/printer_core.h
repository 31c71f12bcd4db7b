// The printer core stand-in: it loads a rendering plug-in through its class object, enables
// its driver and a device, and prints documents through it as the core does.
//
//   DrvStartDoc; per page DrvStartPage, DrvStartBanding, per band the drawing calls of the
//   page's objects and ImageProcessing with the band's bits, DrvNextBand, DrvSendPage;
//   DrvEndDoc
//
// Every call goes through the function table the core builds: the plug-in's hook where it
// hooks the function, the core's own otherwise. The core's own drawing functions rasterise into
// the band; its ImageProcessing results are the plug-in's to send.
#pragma once

#include <objbase.h>
#include <prcomoem.h>
#include <winddi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printer_core/document.h"

namespace printer_core {

// The class a rendering plug-in serves.
inline constexpr CLSID kRenderPluginClass = {
    0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

class DriverServices;

// A loaded plug-in with its driver enabled. Not copyable; released at destruction.
class PrinterCore {
 public:
  // Loads the library (a Windows path) and creates the plug-in from its class object. Null with
  // a message when any step fails.
  static std::unique_ptr<PrinterCore> Load(const std::u16string& library, std::string* error);
  // The same from a class object the caller has in hand (a plug-in linked into the program).
  static std::unique_ptr<PrinterCore> FromClassObject(LPFNGETCLASSOBJECT getClassObject,
                                                      std::string* error);
  ~PrinterCore();
  PrinterCore(const PrinterCore&) = delete;
  PrinterCore& operator=(const PrinterCore&) = delete;

  IPrintOemUni2* Plugin() const { return plugin_; }
  // The core's services as the plug-in got them.
  IUnknown* Services() const;
  // The hook table of EnableDriver.
  const DRVENABLEDATA& Hooks() const { return hooks_; }

 private:
  PrinterCore() = default;
  bool Start(LPFNGETCLASSOBJECT getClassObject, std::string* error);

  HMODULE library_ = nullptr;
  IPrintOemUni2* plugin_ = nullptr;
  DriverServices* services_ = nullptr;
  DRVENABLEDATA hooks_ = {};
};

struct JobOptions {
  std::u16string printer = u"V820";
  int bitsPerPixel = 24;  // of the band surface: 24 or 32
  DWORD callbackId = 5;   // ImageProcessing's callback identifier of every band
  LONG bandHeight = 256;
  // Changes the job's DEVMODE after the plug-in gave its defaults; the private part is the
  // plug-in's, of the size its DevMode call asked for.
  std::function<void(DEVMODEW& publicDm, BYTE* privateDm)> configure;
  // Functions that take the place of the core's own for their indexes (a test sees which
  // calls a plug-in passes on).
  std::vector<DRVFN> replacedFunctions;
};

// One device of the plug-in: its DEVMODE, the enabled PDEV, the band surface. Tests drive the
// calls themselves; Print runs a whole document.
class CoreDevice {
 public:
  CoreDevice(PrinterCore& core, const JobOptions& options, SIZEL pageSize);
  ~CoreDevice();
  CoreDevice(const CoreDevice&) = delete;
  CoreDevice& operator=(const CoreDevice&) = delete;

  // EnablePDEV's result.
  HRESULT EnableResult() const { return enableResult_; }
  bool Enabled() const { return devobj_.pdevOEM != nullptr; }

  DEVOBJ& Devobj() { return devobj_; }
  DEVMODEW& PublicDevmode() { return publicDm_; }
  BYTE* PrivateDevmode() { return privateDm_.data(); }
  DEVINFO& DevInfo() { return devInfo_; }
  SURFOBJ* Surface() { return &surface_; }
  PrinterCore& Core() { return core_; }

  // The function the core calls for a DDI index: the plug-in's hook, else its own.
  PFN Function(ULONG index) const;
  template <class Fn>
  Fn Call(ULONG index) const {
    return reinterpret_cast<Fn>(Function(index));
  }

  // The band being drawn: its first page row and its rows.
  LONG BandTop() const { return bandTop_; }
  LONG BandRows() const { return surface_.sizlBitmap.cy; }
  // Makes the surface the band of up to bandHeight rows from page row `top`, all white; false
  // past the page's last row.
  bool SetBand(LONG top);
  // Draws one object into the current band through the function table; the call's result.
  BOOL Draw(const PageObject& object);
  // Hands the current band to ImageProcessing; blank says nothing was drawn into it.
  HRESULT ProcessBand(bool blank);

  const Page* CurrentPage() const { return page_; }
  void SetCurrentPage(const Page* page) { page_ = page; }

 private:
  PrinterCore& core_;
  JobOptions options_;
  SIZEL pageSize_;
  DEVOBJ devobj_ = {};
  DEVMODEW publicDm_ = {};
  std::vector<BYTE> privateDm_;
  GDIINFO gdiInfo_ = {};
  DEVINFO devInfo_ = {};
  SURFOBJ surface_ = {};
  std::vector<BYTE> bits_;
  HANDLE printer_ = nullptr;
  HRESULT enableResult_ = E_FAIL;
  LONG bandTop_ = 0;
  const Page* page_ = nullptr;
  std::vector<DRVFN> unidrv_;
};

// Sees the device after each page was sent, before the next page starts.
class PageObserver {
 public:
  virtual ~PageObserver() = default;
  virtual void PageSent(CoreDevice& device, int pageNumber) = 0;
};

struct PrintResult {
  bool ok = false;
  std::string failedCall;  // the document or page call that failed and ended the job
  int failedDrawings = 0;  // drawing calls that returned FALSE; the job goes on after them
  DWORD jobId = 0;
};

// Prints the document as one spooler job on the options' printer.
PrintResult Print(PrinterCore& core, const Document& document, const JobOptions& options,
                  PageObserver* observer = nullptr);

}  // namespace printer_core
