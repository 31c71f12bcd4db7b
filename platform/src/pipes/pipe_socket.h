// Where a pipe's socket lives and how to reach it. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include "core/fd.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace winplat::pipes {

using winplat::Fd;

// The folded name of a pipe path "\\.\pipe\NAME" (either slash), or nullopt when the path
// names no pipe or is longer than a pipe path may be.
std::optional<std::u16string> PipeNameOf(std::u16string_view path);

// The socket file of a pipe and the lock file its serving process holds.
struct PipeFiles {
  std::filesystem::path socket;
  std::filesystem::path lock;
};
PipeFiles FilesOf(const std::u16string& name);

// A new SOCK_SEQPACKET socket, or an invalid Fd with errno set.
Fd NewSocket();

// bind() or connect() to a socket file in a folder of any path length (a socket address holds
// only about 100 bytes). 0, or the errno.
int BindTo(int fd, const std::filesystem::path& file);
int ConnectTo(int fd, const std::filesystem::path& file);

// Waits up to `milliseconds` of real time for a packet; false on time-out or failure.
bool WaitReadable(int fd, int milliseconds);

}  // namespace winplat::pipes
