// The status pipe's server end: read and write for the local system account (the spooler)
// and for authenticated users, remote clients refused.
#pragma once

#include <windows.h>

class StatusPipeSecurity {
 public:
  StatusPipeSecurity() = default;
  ~StatusPipeSecurity() { Free(); }
  StatusPipeSecurity(const StatusPipeSecurity&) = delete;
  StatusPipeSecurity& operator=(const StatusPipeSecurity&) = delete;

  // Builds the descriptor and its access list. On failure formats the line for the debugger
  // output into `debugText` (256 characters), frees what it built and returns false.
  bool Build(WCHAR* debugText, size_t debugChars);
  void Free();
  // Not inheritable; null before Build.
  SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  PACL acl_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// Duplex, message type and read mode, blocking, remote clients refused, unlimited instances,
// 4096-byte buffers, default time-out; overlapped, so that a read can be bounded in time.
HANDLE CreateStatusPipe(const WCHAR* name, SECURITY_ATTRIBUTES* attributes);
