// Owners of the system handles the port lookup opens, so that every path releases them.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <setupapi.h>
#include <winspool.h>

namespace printercomm {

class PrinterOwner {
 public:
  PrinterOwner() = default;
  ~PrinterOwner() {
    if (handle_) ClosePrinter(handle_);
  }
  PrinterOwner(const PrinterOwner&) = delete;
  PrinterOwner& operator=(const PrinterOwner&) = delete;
  HANDLE* out() { return &handle_; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

class DeviceInfoSetOwner {
 public:
  explicit DeviceInfoSetOwner(HDEVINFO set) : set_(set) {}
  ~DeviceInfoSetOwner() {
    if (valid()) SetupDiDestroyDeviceInfoList(set_);
  }
  DeviceInfoSetOwner(const DeviceInfoSetOwner&) = delete;
  DeviceInfoSetOwner& operator=(const DeviceInfoSetOwner&) = delete;
  bool valid() const { return set_ != INVALID_HANDLE_VALUE && set_ != nullptr; }
  HDEVINFO get() const { return set_; }

 private:
  HDEVINFO set_;
};

class RegistryKeyOwner {
 public:
  RegistryKeyOwner() = default;
  explicit RegistryKeyOwner(HKEY key) : key_(key) {}
  ~RegistryKeyOwner() {
    if (valid()) RegCloseKey(key_);
  }
  RegistryKeyOwner(const RegistryKeyOwner&) = delete;
  RegistryKeyOwner& operator=(const RegistryKeyOwner&) = delete;
  bool valid() const { return key_ && key_ != static_cast<HKEY>(INVALID_HANDLE_VALUE); }
  HKEY get() const { return key_; }
  HKEY* out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

// WinSock started for as long as the object lives.
class WinsockSession {
 public:
  explicit WinsockSession(WORD version) {
    WSADATA data;
    started_ = WSAStartup(version, &data) == 0;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  bool started() const { return started_; }
  // Keeps WinSock started past the object (for a socket handed out).
  void Keep() { started_ = false; }

 private:
  bool started_ = false;
};

}  // namespace printercomm
