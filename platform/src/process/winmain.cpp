// The entry of a Windows program: main() hands the process's command line to the program's
// wWinMain and ends the process through ExitProcess with what it returns.
#include "process/command_line.h"

#include <windows.h>
#include <winplat/process.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

int main() {
  LPWSTR line = GetCommandLineW();
  const size_t skipped =
      static_cast<size_t>(winplat::process::ArgumentsAfterProgram(line).data() - line);
  ExitProcess(static_cast<UINT>(
      wWinMain(GetModuleHandleW(nullptr), nullptr, line + skipped, SW_SHOWDEFAULT)));
}
