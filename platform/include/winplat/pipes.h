// Named pipes "\\.\pipe\NAME" (the name without regard to letter case).
//
// A pipe is a Unix-domain SOCK_SEQPACKET socket in a private (0700) folder of the machine, so
// every process of the machine reaches it. Every instance of a pipe belongs to the process that
// created its first instance; while any lives, another process's CreateNamedPipeW of the name
// fails with ERROR_ACCESS_DENIED. The server admits a client only when it runs as the same
// user or as root. PIPE_NOWAIT fails with ERROR_NOT_SUPPORTED, and so does a client's
// FILE_FLAG_OVERLAPPED. A server instance created with FILE_FLAG_OVERLAPPED takes an
// OVERLAPPED in ConnectNamedPipe and ReadFile: a request that cannot complete at once fails
// with ERROR_IO_PENDING and completes into the record later (one connect and one read pending
// at a time); a WriteFile completes its record before it returns; CancelIo ends the calling
// thread's pending requests with ERROR_OPERATION_ABORTED, DisconnectNamedPipe ends them with
// ERROR_PIPE_NOT_CONNECTED.
//
// Clients open the pipe with CreateFileW: ERROR_FILE_NOT_FOUND when no instance exists,
// ERROR_PIPE_BUSY when none is waiting for a client. A fresh instance waits for a client from
// its creation; after DisconnectNamedPipe it waits again only once ConnectNamedPipe is called.
// A client handle starts in byte read mode. In message read mode a ReadFile that is shorter
// than the message gives ERROR_MORE_DATA and the rest of the message comes with the next read.
// A read after the other end has gone fails with ERROR_BROKEN_PIPE, a write with ERROR_NO_DATA.
// FlushFileBuffers waits until the other end has read everything written to it.
#pragma once

#include <winplat/files.h>
#include <winplat/types.h>

#define PIPE_ACCESS_INBOUND 0x00000001UL
#define PIPE_ACCESS_OUTBOUND 0x00000002UL
#define PIPE_ACCESS_DUPLEX 0x00000003UL
#define FILE_FLAG_FIRST_PIPE_INSTANCE 0x00080000UL

#define PIPE_TYPE_BYTE 0x00000000UL
#define PIPE_TYPE_MESSAGE 0x00000004UL
#define PIPE_READMODE_BYTE 0x00000000UL
#define PIPE_READMODE_MESSAGE 0x00000002UL
#define PIPE_WAIT 0x00000000UL
#define PIPE_NOWAIT 0x00000001UL
#define PIPE_ACCEPT_REMOTE_CLIENTS 0x00000000UL
#define PIPE_REJECT_REMOTE_CLIENTS 0x00000008UL
#define PIPE_UNLIMITED_INSTANCES 255

// WaitNamedPipeW time-outs.
#define NMPWAIT_USE_DEFAULT_WAIT 0x00000000UL
#define NMPWAIT_WAIT_FOREVER 0xFFFFFFFFUL

// Buffer sizes are advisory. defaultTimeOut is what a client's NMPWAIT_USE_DEFAULT_WAIT
// waits (0: 50 ms). The instance keeps a copy of the descriptor in the security attributes
// (ERROR_INVALID_SECURITY_DESCR for one not initialised) and does not enforce it: a client of
// the same user, or root, is admitted.
WINPLAT_API HANDLE CreateNamedPipeW(LPCWSTR name, DWORD openMode, DWORD pipeMode,
                                    DWORD maxInstances, DWORD outBufferSize, DWORD inBufferSize,
                                    DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES securityAttributes);
// Waits without limit for a client (overlapped: pends until one comes). FALSE with
// ERROR_PIPE_CONNECTED when a client connected since the instance began to wait: that client
// is connected all the same, and the record is not touched.
WINPLAT_API BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped);
// Drops the client; the instance takes no client until the next ConnectNamedPipe.
WINPLAT_API BOOL DisconnectNamedPipe(HANDLE pipe);
// Waits (simulated milliseconds) until an instance of the pipe waits for a client: FALSE with
// ERROR_SEM_TIMEOUT when the time runs out, at once with ERROR_FILE_NOT_FOUND when the pipe
// does not exist.
WINPLAT_API BOOL WaitNamedPipeW(LPCWSTR name, DWORD timeOut);
// Sets the read mode of this end from *mode (PIPE_READMODE_MESSAGE needs a message pipe); the
// collection settings are not used.
WINPLAT_API BOOL SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD maxCollectionCount,
                                         LPDWORD collectDataTimeout);

#define CreateNamedPipe CreateNamedPipeW
#define WaitNamedPipe WaitNamedPipeW
