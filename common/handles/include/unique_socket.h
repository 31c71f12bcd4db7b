// The owners of a WinSock socket and a WinSock event, and WinSock started for a scope.
// winsock2.h comes before windows.h, as Windows needs: include this header first.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "unique_handle.h"

struct SocketTraits {
  using Type = SOCKET;
  static Type Invalid() { return INVALID_SOCKET; }
  static bool IsValid(Type socket) { return socket != INVALID_SOCKET; }
  static void Close(Type socket) { closesocket(socket); }
};
using UniqueSocket = UniqueHandle<SocketTraits>;

// A WinSock event object (WSACreateEvent, which returns WSA_INVALID_EVENT on failure).
struct WsaEventTraits {
  using Type = WSAEVENT;
  static Type Invalid() { return WSA_INVALID_EVENT; }
  static bool IsValid(Type event) { return event != WSA_INVALID_EVENT; }
  static void Close(Type event) { WSACloseEvent(event); }
};
using UniqueWsaEvent = UniqueHandle<WsaEventTraits>;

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
  bool Started() const { return started_; }
  // Keeps WinSock started past the object (for a socket handed out).
  void Keep() { started_ = false; }

 private:
  bool started_ = false;
};
