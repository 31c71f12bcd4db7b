// A second process for the pipe tests.
//   pipes_helper send NAME TEXT  sends TEXT (UTF-16, with its NUL) as one message on the pipe
//                                and prints the reply, or "error N" when a call fails
//   pipes_helper serve NAME      creates the pipe, says "ready" and waits for its end of input
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::u16string Widen(const char* ascii) {
  return std::u16string(ascii, ascii + std::strlen(ascii));
}

int Fail(const char* step) {
  std::cout << "error " << step << ' ' << GetLastError() << std::endl;
  return 2;
}

int Send(const char* name, const char* text) {
  HANDLE pipe = CreateFileW(Widen(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return Fail("open");
  DWORD mode = PIPE_READMODE_MESSAGE;
  std::u16string message = Widen(text);
  DWORD done = 0;
  if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) return Fail("mode");
  if (!WriteFile(pipe, message.c_str(), static_cast<DWORD>((message.size() + 1) * 2), &done,
                 nullptr))
    return Fail("write");
  char16_t reply[128] = {};
  if (!ReadFile(pipe, reply, sizeof reply - 2, &done, nullptr)) return Fail("read");
  CloseHandle(pipe);
  std::string narrow;
  for (DWORD i = 0; i < done / 2; ++i) narrow += static_cast<char>(reply[i]);
  std::cout << narrow << std::endl;
  return 0;
}

int Serve(const char* name) {
  HANDLE pipe =
      CreateNamedPipeW(Widen(name).c_str(), PIPE_ACCESS_DUPLEX,
                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return Fail("create");
  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  CloseHandle(pipe);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "send") == 0) return Send(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "serve") == 0) return Serve(argv[2]);
  std::fprintf(stderr, "usage: pipes_helper send NAME TEXT | serve NAME\n");
  return 1;
}
