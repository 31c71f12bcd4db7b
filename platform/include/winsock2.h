// WinSock 2 over the host's sockets. The network this machine sees is loopback only: a
// datagram to 255.255.255.255 goes to the loopback address the machine root names.
#pragma once

#include <windows.h>

// The C library declares its own select(), fd_set, gethostname() and u_char..u_long in every
// C++ unit; they are seen first here and the WinSock names below are renamed away from them.
// Its u_long is 64-bit: WinSock's 32-bit fields are written ULONG instead.
#include <sys/select.h>
#include <sys/types.h>
#include <unistd.h>
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ZERO
#undef FD_ISSET
// These are plain macros, so the definitions below and every later use in a unit that includes
// this header become the winplat_ names. The host headers must already be read by this point, or
// their own declarations would be renamed as well.
#define fd_set winplat_fd_set
#define select winplat_select
#define gethostname winplat_gethostname

typedef UINT_PTR SOCKET;
typedef HANDLE WSAEVENT;
typedef unsigned int GROUP;

// SOCKET is unsigned, so a failed socket() or accept() has to be compared with INVALID_SOCKET; a
// test for less than zero is never true. Calls that return int use SOCKET_ERROR.
#define INVALID_SOCKET (static_cast<SOCKET>(~0ull))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_BROADCAST 0x0020
#define SO_ERROR 0x1007

#define FIONBIO 0x8004667EL
#define FIONREAD 0x4004667FL

#define MSG_PEEK 0x2

// These values are in host order and go through htonl before being stored in S_addr. INADDR_NONE
// equals INADDR_BROADCAST, so the value alone cannot tell a failed inet_addr from 255.255.255.255.
#define INADDR_ANY 0x00000000UL
#define INADDR_LOOPBACK 0x7f000001UL
#define INADDR_BROADCAST 0xffffffffUL
#define INADDR_NONE 0xffffffffUL

// The swap is unconditional, which relies on a little-endian host. Port 80 is 0x0050 and becomes
// 0x5000; swapping again restores it, so both directions share one body.
inline u_short htons(u_short v) { return __builtin_bswap16(v); }
inline u_short ntohs(u_short v) { return __builtin_bswap16(v); }
inline ULONG htonl(ULONG v) { return __builtin_bswap32(v); }
inline ULONG ntohl(ULONG v) { return __builtin_bswap32(v); }

struct in_addr {
  union {
    struct {
      u_char s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      u_short s_w1, s_w2;
    } S_un_w;
    ULONG S_addr;
  } S_un;
};
#define s_addr S_un.S_addr
typedef in_addr IN_ADDR;

struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};
typedef sockaddr SOCKADDR;

struct sockaddr_in {
  short sin_family;
  u_short sin_port;
  in_addr sin_addr;
  char sin_zero[8];
};
typedef sockaddr_in SOCKADDR_IN;
// Callers pass a sockaddr_in through a sockaddr pointer, so the sizes must agree. A 64-bit S_addr
// would break this: alignment and the wider field would make sockaddr_in 24 bytes.
static_assert(sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16);

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};
#define h_addr h_addr_list[0]
typedef hostent HOSTENT;

#define FD_SETSIZE 64
// A counted array of socket values, not a bitmap, so the limit is on how many sockets it holds and
// not on their numeric value. Only the first fd_count entries mean anything; FD_ZERO resets the
// count and leaves the old values behind.
struct fd_set {
  u_int fd_count;
  SOCKET fd_array[FD_SETSIZE];
};
#define FD_ZERO(set) (static_cast<fd_set*>(set)->fd_count = 0)
#define FD_SET(s, set) winplat_fd_add((s), static_cast<fd_set*>(set))
#define FD_CLR(s, set) winplat_fd_remove((s), static_cast<fd_set*>(set))
#define FD_ISSET(s, set) winplat_fd_isset((s), static_cast<fd_set*>(set))
// Adding a socket twice keeps one entry. When all 64 slots are taken the set stays unchanged and
// nothing is reported; FD_ISSET shows whether the socket got in.
inline void winplat_fd_add(SOCKET s, fd_set* set) {
  for (u_int i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s) return;
  if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = s;
}
inline void winplat_fd_remove(SOCKET s, fd_set* set) {
  for (u_int i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s) {
      // The last entry fills the gap, so order is not kept: removing 5 from {5, 7, 9} gives {9,
      // 7}. Stopping at the first match is enough because FD_SET stores no duplicates.
      set->fd_array[i] = set->fd_array[--set->fd_count];
      return;
    }
}
inline int winplat_fd_isset(SOCKET s, const fd_set* set) {
  for (u_int i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

// Network events of WSAEventSelect.
#define FD_READ_BIT 0
// Each _BIT number indexes iErrorCode and the matching mask tests lNetworkEvents: FD_CONNECT is 1
// << 4, or 16, and its error is in iErrorCode[4].
#define FD_READ (1 << FD_READ_BIT)
#define FD_WRITE_BIT 1
#define FD_WRITE (1 << FD_WRITE_BIT)
#define FD_OOB_BIT 2
#define FD_OOB (1 << FD_OOB_BIT)
#define FD_ACCEPT_BIT 3
#define FD_ACCEPT (1 << FD_ACCEPT_BIT)
#define FD_CONNECT_BIT 4
#define FD_CONNECT (1 << FD_CONNECT_BIT)
#define FD_CLOSE_BIT 5
#define FD_CLOSE (1 << FD_CLOSE_BIT)
#define FD_MAX_EVENTS 10

typedef struct _WSANETWORKEVENTS {
  long lNetworkEvents;
  int iErrorCode[FD_MAX_EVENTS];
} WSANETWORKEVENTS, *LPWSANETWORKEVENTS;

#define WSA_INVALID_EVENT (static_cast<WSAEVENT>(nullptr))
#define WSA_MAXIMUM_WAIT_EVENTS 64
#define WSA_INFINITE 0xFFFFFFFFu
// Subtracting WSA_WAIT_EVENT_0 from a result gives the event's index. With at most 64 events,
// indexes end at 63, below the completion value 192 and the timeout value 258.
#define WSA_WAIT_EVENT_0 0u
#define WSA_WAIT_IO_COMPLETION 0xC0u
#define WSA_WAIT_TIMEOUT 258u
#define WSA_WAIT_FAILED 0xFFFFFFFFu

#define WSA_FLAG_OVERLAPPED 0x01

// The structure is only declared, so code using this header can pass a pointer to it, such as
// null, but cannot create one.
typedef struct _WSAPROTOCOL_INFOW WSAPROTOCOL_INFOW, *LPWSAPROTOCOL_INFOW;

WINPLAT_API int WSAStartup(WORD version, LPWSADATA data);
WINPLAT_API int WSACleanup();
WINPLAT_API int WSAGetLastError();
WINPLAT_API void WSASetLastError(int error);

WINPLAT_API SOCKET socket(int af, int type, int protocol);
WINPLAT_API SOCKET WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW info, GROUP g,
                              DWORD flags);
WINPLAT_API int closesocket(SOCKET s);
// argp points to the host's 64-bit u_long, so a ULONG or DWORD variable has the wrong size here.
WINPLAT_API int ioctlsocket(SOCKET s, long cmd, u_long* argp);
WINPLAT_API int bind(SOCKET s, const sockaddr* name, int namelen);
WINPLAT_API int connect(SOCKET s, const sockaddr* name, int namelen);
WINPLAT_API int listen(SOCKET s, int backlog);
WINPLAT_API SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
WINPLAT_API int getsockname(SOCKET s, sockaddr* name, int* namelen);
WINPLAT_API int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
WINPLAT_API int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
WINPLAT_API int send(SOCKET s, const char* buf, int len, int flags);
WINPLAT_API int recv(SOCKET s, char* buf, int len, int flags);
WINPLAT_API int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to,
                       int tolen);
WINPLAT_API int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
WINPLAT_API int shutdown(SOCKET s, int how);
// nfds is ignored, as on Windows; a connect that failed shows in the exception set.
WINPLAT_API int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                       const timeval* timeout);

WINPLAT_API ULONG inet_addr(const char* cp);
WINPLAT_API char* inet_ntoa(in_addr in);
// The host name and addresses of the simulated machine: its loopback addresses only.
WINPLAT_API int gethostname(char* name, int namelen);
WINPLAT_API hostent* gethostbyname(const char* name);

WINPLAT_API WSAEVENT WSACreateEvent();
WINPLAT_API BOOL WSACloseEvent(WSAEVENT event);
WINPLAT_API BOOL WSASetEvent(WSAEVENT event);
WINPLAT_API BOOL WSAResetEvent(WSAEVENT event);
// network_events takes masks joined with OR, not _BIT numbers: passing FD_CONNECT_BIT, which is 4,
// would select FD_OOB.
WINPLAT_API int WSAEventSelect(SOCKET s, WSAEVENT event, long network_events);
WINPLAT_API int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event,
                                     LPWSANETWORKEVENTS network_events);
WINPLAT_API DWORD WSAWaitForMultipleEvents(DWORD count, const WSAEVENT* events, BOOL wait_all,
                                           DWORD timeout, BOOL alertable);

// The calls' UNICODE names, as Windows' headers define them.
#define WSASocket WSASocketW
