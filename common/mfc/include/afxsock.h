// Windows Sockets through the class library.
#pragma once

#include <afxwin.h>
#include <winsock2.h>

// Starts Windows Sockets 1.1 for the program; FALSE when it cannot start.
BOOL AfxSocketInit(WSADATA* data = nullptr);
