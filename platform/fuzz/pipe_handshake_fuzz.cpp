// The named pipes' packets as a peer of the same machine may send them, on the pipe's socket:
// to a real server, a hello of any length and content and the messages after it; to a real
// client, from a server of this target's own, a verdict of any length and content and the
// messages after it.
#include <windows.h>

#include "pipes/handshake.h"
#include "pipes/pipe_socket.h"
#include "winplat_testing/machine.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace pipes = winplat::pipes;
using Packets = std::vector<std::vector<uint8_t>>;

// Packets: each a length byte and as many bytes as are left of it.
Packets Split(const uint8_t* data, size_t size) {
  Packets packets;
  while (size && packets.size() < 8) {
    const size_t length = std::min<size_t>(data[0], size - 1);
    packets.emplace_back(data + 1, data + 1 + length);
    data += 1 + length;
    size -= 1 + length;
  }
  return packets;
}

void Send(int fd, const std::vector<uint8_t>& packet) {
  ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reads a pipe end until it fails, in pieces of `piece` bytes.
void Drain(HANDLE pipe, DWORD piece) {
  std::vector<BYTE> buffer(piece);
  for (int i = 0; i < 64; ++i) {
    DWORD done = 0;
    if (!ReadFile(pipe, buffer.data(), piece, &done, nullptr) && GetLastError() != ERROR_MORE_DATA)
      return;
  }
}

// A hello (the right name when asked, then the input over it) to a real server.
void ToServer(const uint8_t* data, size_t size) {
  static const char16_t kPath[] = u"\\\\.\\pipe\\FuzzServer";
  if (size < 2) return;
  const bool rightName = data[0] & 1, wholeHello = data[0] & 2;
  const size_t helloBytes = std::min<size_t>(data[1], size - 2);
  const uint8_t* helloData = data + 2;
  const Packets messages = Split(data + 2 + helloBytes, size - 2 - helloBytes);

  HANDLE server = CreateNamedPipeW(kPath, PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 512, 512, 0,
                                   nullptr);
  if (server == INVALID_HANDLE_VALUE) std::abort();
  const std::u16string name = *pipes::PipeNameOf(kPath);
  std::vector<uint8_t> hello(wholeHello ? sizeof(pipes::PipeHello) : helloBytes, 0);
  if (rightName && hello.size() == sizeof(pipes::PipeHello)) {
    pipes::PipeHello whole{};
    whole.Kind = pipes::kHelloConnect;
    std::copy(name.begin(), name.end(), whole.Name);
    std::memcpy(hello.data(), &whole, sizeof whole);
  }
  std::copy_n(helloData, std::min(hello.size(), helloBytes), hello.begin());
  winplat::Fd client = pipes::NewSocket();
  if (pipes::ConnectTo(client.Get(), pipes::FilesOf(name).socket) != 0) std::abort();
  Send(client.Get(), hello);
  pipes::PipeVerdict verdict{};
  const bool answered = pipes::WaitReadable(client.Get(), 2000) &&
                        ::recv(client.Get(), &verdict, sizeof verdict, 0) == sizeof verdict;
  const uint8_t kind = hello.empty() ? 0 : hello[0];
  if (answered && verdict.Answer == pipes::kVerdictAdmitted && kind == pipes::kHelloConnect &&
      hello.size() == sizeof(pipes::PipeHello)) {
    for (const auto& m : messages) Send(client.Get(), m);
    ::shutdown(client.Get(), SHUT_WR);
    if (ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
      Drain(server, 7);
      DisconnectNamedPipe(server);
    }
  }
  CloseHandle(server);
}

// A real client against a server that answers with the input.
void ToClient(const uint8_t* data, size_t size) {
  static const char16_t kPath[] = u"\\\\.\\pipe\\FuzzClient";
  const Packets packets = Split(data, size);
  const std::u16string name = *pipes::PipeNameOf(kPath);
  const std::filesystem::path file = pipes::FilesOf(name).socket;
  ::unlink(file.c_str());
  winplat::Fd listener = pipes::NewSocket();
  if (pipes::BindTo(listener.Get(), file) != 0 || ::listen(listener.Get(), 4) != 0) std::abort();
  std::thread serve([&] {
    if (!pipes::WaitReadable(listener.Get(), 2000)) return;
    winplat::Fd peer(::accept(listener.Get(), nullptr, nullptr));
    if (!peer || !pipes::WaitReadable(peer.Get(), 2000)) return;
    pipes::PipeHello hello;
    ::recv(peer.Get(), &hello, sizeof hello, 0);
    for (const auto& p : packets) Send(peer.Get(), p);
  });
  HANDLE client = CreateFileW(kPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  if (client != INVALID_HANDLE_VALUE) {
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(client, &mode, nullptr, nullptr);
    serve.join();
    Drain(client, 5);
    CloseHandle(client);
  } else {
    serve.join();
  }
  ::unlink(file.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static winplat::testing::ScopedMachine machine;
  if (size < 1) return 0;
  if (data[0] & 1)
    ToClient(data + 1, size - 1);
  else
    ToServer(data + 1, size - 1);
  return 0;
}
