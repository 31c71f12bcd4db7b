// Loading a rendering plug-in and enabling its driver.
#include "printer_core/printer_core.h"

#include "driver_services.h"

namespace printer_core {

std::unique_ptr<PrinterCore> PrinterCore::Load(const std::u16string& library, std::string* error) {
  // The unique_ptr owns the core from the start, so each early return below runs the destructor,
  // which gives back what was acquired up to then.
  std::unique_ptr<PrinterCore> core(new PrinterCore);
  core->library_ = LoadLibraryW(library.c_str());
  if (core->library_ == nullptr) {
    *error = "the plug-in library cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  auto getClassObject =
      reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(core->library_, "DllGetClassObject"));
  if (getClassObject == nullptr) {
    *error = "the plug-in library has no DllGetClassObject";
    return nullptr;
  }
  if (!core->Start(getClassObject, error)) return nullptr;
  return core;
}

std::unique_ptr<PrinterCore> PrinterCore::FromClassObject(LPFNGETCLASSOBJECT getClassObject,
                                                          std::string* error) {
  // No library is loaded here, so the code behind getClassObject must stay in memory for as long
  // as the core lives.
  std::unique_ptr<PrinterCore> core(new PrinterCore);
  if (!core->Start(getClassObject, error)) return nullptr;
  return core;
}

// Creates the plug-in object, offers it the core's services and only then enables its driver,
// which fills hooks_. The first step that fails sets error and ends the start.
bool PrinterCore::Start(LPFNGETCLASSOBJECT getClassObject, std::string* error) {
  void* object = nullptr;
  if (FAILED(getClassObject(kRenderPluginClass, IID_IClassFactory, &object))) {
    *error = "the plug-in serves no class factory";
    return false;
  }
  auto* factory = static_cast<IClassFactory*>(object);
  const HRESULT created = factory->CreateInstance(nullptr, IID_IPrintOemUni2, &object);
  // Released before the result is tested, so the factory is given back on both paths.
  factory->Release();
  if (FAILED(created)) {
    *error = "the plug-in object cannot be created";
    return false;
  }
  plugin_ = static_cast<IPrintOemUni2*>(object);
  services_ = new DriverServices;
  if (FAILED(plugin_->PublishDriverInterface(services_))) {
    *error = "the plug-in refuses the core's services";
    return false;
  }
  if (FAILED(plugin_->EnableDriver(PRINTER_OEMINTF_VERSION, sizeof hooks_, &hooks_))) {
    *error = "the plug-in's driver cannot be enabled";
    return false;
  }
  return true;
}

// The plug-in's code lies in the library, so its last calls must come before FreeLibrary.
PrinterCore::~PrinterCore() {
  if (plugin_ != nullptr) {
    plugin_->DisableDriver();
    plugin_->Release();
  }
  if (services_ != nullptr) services_->Release();
  if (library_ != nullptr) FreeLibrary(library_);
}

// Adds no reference: the pointer is borrowed and the core's own reference keeps it valid.
IUnknown* PrinterCore::Services() const {
  return services_;
}

}  // namespace printer_core
