// What the printer port's channel code shares: handle tests, the socket behind a TCP
// handle, reply delivery and the time limits of the transactions.
#pragma once

#include <winsock2.h>
#include <windows.h>

namespace printercomm {

inline constexpr DWORD kUsbWaitMs = 1000;
inline constexpr DWORD kIdentityWaitMs = 5000;
inline constexpr DWORD kTcpReplyLimitMs = 5000;
inline constexpr DWORD kTcpPollMs = 200;

inline bool IsInvalidHandle(HANDLE handle) {
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

inline SOCKET SocketOf(HANDLE handle) {
  return reinterpret_cast<SOCKET>(handle);
}

// Hands a reply to the caller (see printer_port.h); returns count.
int DeliverReply(const BYTE* received, DWORD count, BYTE** reply, DWORD* replyLength);

}  // namespace printercomm
