// AfxSocketInit: Windows Sockets 1.1 for the program.
#include <afxsock.h>

BOOL AfxSocketInit(WSADATA* data) {
  WSADATA local{};
  return ::WSAStartup(MAKEWORD(1, 1), data ? data : &local) == 0;
}
