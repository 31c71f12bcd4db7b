// The first packets on a pipe's socket, before any data: the client's hello and the server's
// verdict on it. Internal to winplat.
#pragma once

#include <winplat/errors.h>
#include <winplat/types.h>

#include "pipes/pipe_socket.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace winplat::pipes {

// A whole pipe path ("\\.\pipe\" and the name) has at most this many characters.
inline constexpr size_t kMaxPipePath = 256;

enum HelloKind : BYTE {
  kHelloConnect = 'C',  // take an instance that waits for a client
  kHelloProbe = 'P',    // only ask whether one waits (WaitNamedPipeW)
};

enum VerdictAnswer : BYTE {
  kVerdictAdmitted = 'A',  // connected, or (probe) an instance waits
  kVerdictBusy = 'B',      // no instance waits for a client
  kVerdictDenied = 'D',    // the client runs as another user
  kVerdictUnknown = 'N',   // the socket serves another name
};

#pragma pack(push, 1)

struct PipeHello {
  BYTE Kind;                 // 0 HelloKind
  BYTE Reserved1[3];         // 1
  WCHAR Name[kMaxPipePath];  // 4 the folded pipe name, NUL-terminated
};
static_assert(offsetof(PipeHello, Kind) == 0);
static_assert(offsetof(PipeHello, Reserved1) == 1);
static_assert(offsetof(PipeHello, Name) == 4);
static_assert(sizeof(PipeHello) == 516);

struct PipeVerdict {
  BYTE Answer;           // 0 VerdictAnswer
  BYTE MessageType;      // 1 1 for a message pipe, 0 for a byte pipe
  BYTE Reserved2[2];     // 2
  DWORD DefaultTimeout;  // 4 what NMPWAIT_USE_DEFAULT_WAIT waits, in milliseconds
};
static_assert(offsetof(PipeVerdict, Answer) == 0);
static_assert(offsetof(PipeVerdict, MessageType) == 1);
static_assert(offsetof(PipeVerdict, Reserved2) == 2);
static_assert(offsetof(PipeVerdict, DefaultTimeout) == 4);
static_assert(sizeof(PipeVerdict) == 8);

#pragma pack(pop)

// The client's side on the pipe's socket file: the error the pipe call reports
// (ERROR_SUCCESS when admitted), the connected socket and the server's verdict.
struct Handshake {
  DWORD error = ERROR_SUCCESS;
  Fd socket;
  PipeVerdict verdict{};
};
Handshake Greet(const std::u16string& name, const std::filesystem::path& socket,
                HelloKind kind);

}  // namespace winplat::pipes
