// The host's sockets behind WinSock: a table from SOCKET values to host descriptors, and the
// socket events. Written with neutral types so that winsock.cpp (WinSock structures) and
// host_socket.cpp (POSIX structures) never meet in one unit. Internal to winplat.
//
// Every call that fails sets the thread's last error to a WSA code and returns -1 (or
// false); numbers in and out are host byte order.
#pragma once

#include <winplat/types.h>

#include <cstdint>
#include <vector>

namespace winplat::net {

struct Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
};

// Started/cleaned WinSock: sockets can be made only between the first start and the last
// clean-up; the last clean-up closes every socket still open, as Windows does.
int Startup();
int Cleanup();

// type and protocol take the WinSock numbers (the same as the host's for what is supported).
int64_t Open(int type, int protocol);
int Close(uint64_t s);

int SetNonBlocking(uint64_t s, bool on);
int PendingBytes(uint64_t s, unsigned long* count);
int SetOption(uint64_t s, int name, int value);  // SO_BROADCAST, SO_REUSEADDR
int GetSocketError(uint64_t s, int* error);
int Bind(uint64_t s, Endpoint local);
int Connect(uint64_t s, Endpoint peer);
int Listen(uint64_t s, int backlog);
int64_t Accept(uint64_t s, Endpoint* peer);
int LocalEndpoint(uint64_t s, Endpoint* local);
int Shutdown(uint64_t s, int how);
int Send(uint64_t s, const void* data, int length);
int Recv(uint64_t s, void* buffer, int length, bool peek);
int SendTo(uint64_t s, const void* data, int length, Endpoint to);
int RecvFrom(uint64_t s, void* buffer, int length, bool peek, Endpoint* from);

// Readiness of sockets; each set is replaced by its ready members. milliseconds is simulated
// time (INFINITE: without end). Result: the count of ready entries, 0 on time-out, -1 on
// failure.
int Select(std::vector<uint64_t>* read, std::vector<uint64_t>* write,
           std::vector<uint64_t>* except, DWORD milliseconds);

// Socket events: waitable kernel objects (WaitForSingleObject and CloseHandle take them too).
HANDLE CreateSocketEvent();
bool SetSocketEvent(HANDLE event, bool signalled);
int SelectEvent(uint64_t s, HANDLE event, long network_events);
int EnumNetworkEvents(uint64_t s, HANDLE event, long* network_events);
// WSA_WAIT_EVENT_0 + index, WSA_WAIT_TIMEOUT or WSA_WAIT_FAILED.
DWORD WaitForEvents(const HANDLE* events, DWORD count, bool wait_all, DWORD milliseconds);

}  // namespace winplat::net
