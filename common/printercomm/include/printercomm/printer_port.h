// The printer port: finds how the printer of a spooler name is attached (USB printer class,
// the driver's TCP/IP port monitor or the HID port monitor), opens a channel to it and runs
// one command and its reply over the channel. Commands and replies travel unframed over USB
// and TCP port 9100 and in framed reports over HID.
//
// One thread uses a PrinterPort at a time. A channel is open from OpenByPrinterName to the
// first closing call; the handle variable a closing call is given becomes
// INVALID_HANDLE_VALUE. A TCP channel's handle is its SOCKET.
//
// Transactions return the count of bytes moved; -1 for an invalid handle, a failed write or
// (where noted) a failed read; -2 for a failed read or no reply in time; -3 when the TCP
// handle is no socket (ExchangeAfterDelay); 0 for PortKindNone, PortKindLpt and PortKindCom.
// A reply is delivered through `reply` and `replyLength`: a non-null *reply is the caller's
// buffer of *replyLength bytes, zero-filled and then given at most that many bytes of the
// reply; a null *reply receives a new[] buffer of exactly the reply (the caller delete[]s it)
// and *replyLength its length. The result is the length of the reply received (at most
// kReceiveLimit bytes in one read), whatever the caller's buffer holds of it. A reply of the
// single byte 'E' (the printer's interface is busy) is delivered like any other.
//
// The plug-ins' variant holds the lookup, Close and ReadIdentityBlock only, and never opens
// a TCP command connection.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <winspool.h>

#include "printercomm/hid_transport.h"
#include "printercomm/net_config_client.h"
#include "unique_handle.h"

#include <memory>

namespace printercomm {

enum PortKind : int {
  PortKindNone = 0,  // a port the spooler does not list
  PortKindUsb = 1,
  PortKindLpt = 2,
  PortKindCom = 3,
  PortKindTcpIp = 4,
  PortKindHid = 5,
};

// What OpenByPrinterName does on a TCP/IP port when it opens no command connection.
enum NetworkMode : int {
  kNetworkClearRecord = 2,  // any mode but 3: forget the last matched DiscoveryRecord
  kNetworkLocate = 3,       // find the printer's network interface
};

inline constexpr DWORD kReceiveLimit = 1024;

struct UsbTransfer;  // how one USB request ended (internal)
inline constexpr USHORT kTcpCommandPort = 9100;

class PrinterPort {
 public:
  PrinterPort();
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  // 1 when a channel was opened (or, on TCP/IP without a command connection, the printer
  // was found; or the port is one the spooler does not list: PortKindNone, no handle), else
  // 0. *handle is set to INVALID_HANDLE_VALUE on LPT and COM ports and otherwise only on
  // success; *kind on every result 1. A TCP/IP printer that answers an echo request but whose
  // connection or network interface cannot be reached gives 1 without a handle.
#if defined(PRINTERCOMM_VARIANT_PLUGIN)
  int OpenByPrinterName(const WCHAR* printerName, HANDLE* handle, PortKind* kind, int networkMode);
#else
  // commandFlag 0 opens a TCP command connection to port 9100 on a TCP/IP port; otherwise
  // networkMode says what is done there instead.
  int OpenByPrinterName(const WCHAR* printerName, HANDLE* handle, PortKind* kind, int commandFlag,
                        int networkMode);
#endif

  // 1 with the spooler's record of the port of exactly this name, else 0. Its texts point
  // into the port's own copy of the port list, valid until the next call or the destructor.
  int FindPort(const WCHAR* portName, PORT_INFO_2W* port);

  // The steps of OpenByPrinterName; 1 on success, 0 on failure.
  int OpenUsbPort(const PRINTER_INFO_2W& printer, HANDLE* handle);
  int ReadTcpIpPortAddress(const PRINTER_INFO_2W& printer);
  int LocateNetworkInterface(const PRINTER_INFO_2W& printer);
  int ReadHidPortIds(const PRINTER_INFO_2W& printer);
#if !defined(PRINTERCOMM_VARIANT_PLUGIN)
  // On failure the socket is closed and *socket is INVALID_SOCKET.
  int ConnectTcpIpPort(const PRINTER_INFO_2W& printer, SOCKET* socket);

  // Write, read one reply, close (on every path once the handle is valid).
  int Exchange(HANDLE* handle, PortKind kind, const BYTE* command, DWORD commandLength,
               BYTE** reply, DWORD* replyLength);
  // Write, wait delayMs, read; the channel stays open (TCP: closed after a reply into the
  // caller's buffer). No TCP reply within 5000 ms gives -1.
  int ExchangeAfterDelay(HANDLE* handle, PortKind kind, const BYTE* command, DWORD commandLength,
                         BYTE** reply, DWORD* replyLength, DWORD delayMs);
  // Read one reply; the channel stays open. A failed read gives -1 (a USB time-out -2).
  int Read(HANDLE* handle, PortKind kind, BYTE** reply, DWORD* replyLength);
  // Read one reply, then close (on every path).
  int ReadAndClose(HANDLE* handle, PortKind kind, BYTE** reply, DWORD* replyLength);
  // Write; *written receives the count.
  int Write(HANDLE* handle, PortKind kind, const BYTE* data, DWORD length, DWORD* written);
  // Write, then close (on every path).
  int WriteAndClose(HANDLE* handle, PortKind kind, const BYTE* data, DWORD length, DWORD* written);
  // Ends a pending USB request and gives the overlapped record a fresh event.
  void CancelPendingIo(HANDLE file);
#endif

  // 1 when something was closed; 0 for an invalid handle (TCP: -1) or a kind without a
  // channel. networkFlag set on a TCP/IP kind closes the network client's UDP socket instead
  // of the handle.
  int Close(HANDLE* handle, PortKind kind, int networkFlag);

  // Reads the printer's PrinterIdentityBlock over a channel of its own: at most size bytes
  // into buffer, *length the bytes stored. 1 when read (a HID port: 1, nothing read, length
  // 0); -1 when a TCP/IP printer was found but both device queries failed; 0 otherwise.
  int ReadIdentityBlock(const WCHAR* printerName, BYTE* buffer, DWORD size, DWORD* length);

  NetConfigClient& networkClient() {
    return network_;
  }
  HidDeviceList& hidDevices() {
    return hid_;
  }
  // From the port monitors, by the last lookup.
  const char* printerAddress() const {
    return printer_address_;
  }
  DWORD hidVendorId() const {
    return hid_vendor_id_;
  }
  DWORD hidProductId() const {
    return hid_product_id_;
  }

 private:
  // OpenByPrinterName as this variant's identity read calls it.
  int OpenForQuery(const WCHAR* printerName, HANDLE* handle, PortKind* kind, int networkMode);
  int OpenTcpIp(const PRINTER_INFO_2W& printer, HANDLE* handle, int commandFlag, int networkMode);
  // The printer address from the TCP/IP port monitor, its transceiver opened with access.
  int ReadAddress(const PRINTER_INFO_2W& printer, ACCESS_MASK access);
  // "GetConfig" of the port's monitor into config (size bytes); 1 or 0.
  int ReadPortConfig(const WCHAR* portName, ACCESS_MASK access, BYTE* config, DWORD size);
  // The USB overlapped record, made when missing; null when no event can be made.
  OVERLAPPED* UsbRecord();
  // Ends what is pending on the record and frees it.
  void FreeUsbRecord(HANDLE file);
  // The vendor get-command request into block; the count received (0: nothing).
  DWORD UsbIdentityRequest(HANDLE file, BYTE* block, DWORD size);
  int QueryIdentityOverNetwork(const WCHAR* printerName, BYTE* block, DWORD size, DWORD* count);
#if !defined(PRINTERCOMM_VARIANT_PLUGIN)
  UsbTransfer UsbWait(HANDLE file);
  UsbTransfer UsbWrite(HANDLE file, const BYTE* data, DWORD length);
  UsbTransfer UsbRead(HANDLE file, const UsbTransfer& write);
  int UsbExchange(HANDLE* handle, const BYTE* command, DWORD length, BYTE** reply,
                  DWORD* replyLength, DWORD delayMs, bool close);
  int UsbReadReply(HANDLE* handle, BYTE** reply, DWORD* replyLength);
  int UsbWriteCommand(HANDLE* handle, const BYTE* data, DWORD length, DWORD* written);
  enum class Received { Reply, Failed, TimedOut };
  Received TcpReceive(HANDLE handle, DWORD pauseMs, DWORD* count);
  // Reads and drops what the printer sent that no read has taken.
  void TcpDropUnread(HANDLE handle);
  int TcpExchange(HANDLE* handle, const BYTE* command, DWORD length, BYTE** reply,
                  DWORD* replyLength);
  int TcpExchangeAfterDelay(HANDLE* handle, const BYTE* command, DWORD length, BYTE** reply,
                            DWORD* replyLength, DWORD delayMs);
  int TcpWrite(HANDLE* handle, const BYTE* data, DWORD length, DWORD* written);
  int HidRead(HANDLE* handle, BYTE** reply, DWORD* replyLength);
  int HidWrite(HANDLE* handle, const BYTE* data, DWORD length, DWORD* written);
#endif

  NetConfigClient network_;
  std::unique_ptr<BYTE[]> port_list_;
  std::unique_ptr<OVERLAPPED> usb_overlapped_;
  UniqueEvent usb_event_;  // the record's hEvent
  char printer_address_[32] = {};
  DWORD hid_vendor_id_ = 0;
  DWORD hid_product_id_ = 0;
  HidDeviceList hid_;
  BYTE receive_[kReceiveLimit] = {};
};

}  // namespace printercomm
