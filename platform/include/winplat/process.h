// Processes: starting programs of the machine, their handles and exit codes, the command line.
//
// A program is a host executable installed on the machine under its Windows name (for example
// C:\Windows\System32\TLV820SM.exe) or any executable reached through Z:. CreateProcessW starts
// it as a real process on the same machine (root, clock scale, simulated devices) and hands it
// the command line whole; the child's GetCommandLineW gives it back unchanged. A process handle
// is signalled when the process has ended and keeps its exit code. Kernel handles of the parent
// never reach the child: each process has its own handle table, and host descriptors are
// closed on exec; bInheritHandles is accepted for that reason and changes nothing.
#pragma once

#include <winplat/types.h>

// Access rights of a process handle. Every handle of the own user's processes has them all.
#define PROCESS_TERMINATE 0x0001U
#define PROCESS_QUERY_INFORMATION 0x0400U
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000U
#define PROCESS_ALL_ACCESS 0x001FFFFFU

// Creation flags. CREATE_SUSPENDED is refused (ERROR_INVALID_PARAMETER): a child cannot be
// held before its first instruction. The others are accepted. DETACHED_PROCESS starts the
// program without a console: its standard input, output and error are the null device, and
// it has a session of its own, out of reach of the terminal's signals. The other console and
// the priority ones change nothing here; CREATE_UNICODE_ENVIRONMENT says how lpEnvironment is
// encoded.
#define DEBUG_PROCESS 0x00000001U
#define DEBUG_ONLY_THIS_PROCESS 0x00000002U
#define DETACHED_PROCESS 0x00000008U
#define CREATE_NEW_CONSOLE 0x00000010U
#define NORMAL_PRIORITY_CLASS 0x00000020U
#define IDLE_PRIORITY_CLASS 0x00000040U
#define HIGH_PRIORITY_CLASS 0x00000080U
#define CREATE_NEW_PROCESS_GROUP 0x00000200U
#define CREATE_UNICODE_ENVIRONMENT 0x00000400U
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000U
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000U
#define CREATE_DEFAULT_ERROR_MODE 0x04000000U
#define CREATE_NO_WINDOW 0x08000000U

#define STARTF_USESHOWWINDOW 0x00000001U
#define STARTF_USESIZE 0x00000002U
#define STARTF_USEPOSITION 0x00000004U
#define STARTF_USESTDHANDLES 0x00000100U

typedef struct _STARTUPINFOW {
  DWORD cb;  // sizeof(STARTUPINFOW)
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;  // signalled when the process has ended
  HANDLE hThread;   // its first thread: signalled at the same time
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// lpApplicationName, when given, is the program's Windows path (a relative one starts at the
// current folder) and lpCommandLine is handed over as it stands. Without it the program is the
// first token of lpCommandLine as Windows reads it (a quoted path may hold blanks; ".exe" is
// added to a name without an extension). A missing program fails with ERROR_FILE_NOT_FOUND (or
// ERROR_PATH_NOT_FOUND for a missing folder), one that cannot run with ERROR_BAD_EXE_FORMAT or
// ERROR_ACCESS_DENIED. lpCurrentDirectory is a Windows path (ERROR_DIRECTORY when it is none).
WINPLAT_API BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                DWORD dwCreationFlags, LPVOID lpEnvironment,
                                LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                LPPROCESS_INFORMATION lpProcessInformation);

// The exit code, or STILL_ACTIVE (259) while the process runs. A process ended by
// TerminateProcess has the code given there; one ended by a signal 128 + the signal. The exit
// code of another program's child that ended before OpenProcess saw it end is 0.
WINPLAT_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Ends the process at once with `exitCode`. GetCurrentProcess() ends the caller.
WINPLAT_API BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Ends the caller with `exitCode`: standard output flushed, the process's exit work done (its
// windows leave the machine's list), then the end, with no static teardown under threads that
// may still run.
[[noreturn]] WINPLAT_API void ExitProcess(UINT exitCode);
// A handle of a running process of the own user (ERROR_ACCESS_DENIED for another user's,
// ERROR_INVALID_PARAMETER for no such process).
WINPLAT_API HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
WINPLAT_API DWORD GetProcessId(HANDLE process);

// The process's command line: the one CreateProcessW handed over, else one made from the
// program's arguments with Windows' quoting (a program started from a shell).
WINPLAT_API LPWSTR GetCommandLineW();

#define CreateProcess CreateProcessW
#define STARTUPINFO STARTUPINFOW
#define LPSTARTUPINFO LPSTARTUPINFOW
#define GetCommandLine GetCommandLineW
