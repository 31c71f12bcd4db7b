// A second process for the kernel tests.
//   kernel_helper hold NAME   owns the named mutex, says "owned"; on a line "release" on its
//                             input releases it and says "released"; ends at end of input
//   kernel_helper debug TEXT  passes TEXT to OutputDebugStringA, then a wide text to
//                             OutputDebugStringW
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

std::u16string Widen(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

int Hold(const char* name) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, Widen(name).c_str());
  if (!mutex || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) return 2;
  std::cout << "owned" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    if (line == "release" && ReleaseMutex(mutex)) std::cout << "released" << std::endl;
  }
  CloseHandle(mutex);
  return 0;
}

int Debug(const char* text) {
  OutputDebugStringA(text);
  OutputDebugStringW(TEXT("|w\u00e9"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "debug") == 0) return Debug(argv[2]);
  std::fprintf(stderr, "usage: kernel_helper hold NAME | debug TEXT\n");
  return 1;
}
