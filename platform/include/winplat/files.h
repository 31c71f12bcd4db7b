// Files, folders, paths and the system folders of the simulated machine, its environment
// variables and initialization (profile) files.
//
// Drive C: is $V820_ROOT/c, drive Z: is the host's "/"; either slash separates, "." and ".."
// are resolved, relative paths start at the process's current folder. A symbolic link is
// never followed: opening one fails with ERROR_ACCESS_DENIED. Narrow (A) strings are UTF-8.
#pragma once

#include <winplat/types.h>

// Access rights.
#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define GENERIC_EXECUTE 0x20000000UL
#define GENERIC_ALL 0x10000000UL

// Share modes. Conflicting opens within the process fail with ERROR_SHARING_VIOLATION.
#define FILE_SHARE_READ 0x00000001UL
#define FILE_SHARE_WRITE 0x00000002UL
#define FILE_SHARE_DELETE 0x00000004UL

// Dispositions.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// Attributes and flags.
#define FILE_ATTRIBUTE_READONLY 0x00000001UL
#define FILE_ATTRIBUTE_HIDDEN 0x00000002UL
#define FILE_ATTRIBUTE_SYSTEM 0x00000004UL
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010UL
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020UL
#define FILE_ATTRIBUTE_NORMAL 0x00000080UL
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100UL
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400UL
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000UL
#define FILE_FLAG_OVERLAPPED 0x40000000UL
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFUL
#define INVALID_FILE_SIZE 0xFFFFFFFFUL
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFUL

// Move methods.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// An I/O request's position and completion. A plain file completes every request at once, at
// Offset, fills Internal and InternalHigh and sets hEvent; a device may complete it later.
typedef struct _OVERLAPPED {
  ULONG_PTR Internal;      // the request's Win32 error: ERROR_IO_PENDING until it completes
  ULONG_PTR InternalHigh;  // bytes transferred
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;
static_assert(sizeof(OVERLAPPED) == 32);

WINPLAT_API HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                               LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                               DWORD flagsAndAttributes, HANDLE templateFile);
WINPLAT_API HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                               LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                               DWORD flagsAndAttributes, HANDLE templateFile);
WINPLAT_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                          LPOVERLAPPED overlapped);
WINPLAT_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                           LPOVERLAPPED overlapped);
WINPLAT_API BOOL FlushFileBuffers(HANDLE file);
WINPLAT_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
WINPLAT_API BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition,
                                  DWORD moveMethod);
WINPLAT_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
WINPLAT_API BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
WINPLAT_API BOOL SetEndOfFile(HANDLE file);

// Overlapped requests. A request pending on a handle opened with FILE_FLAG_OVERLAPPED fails
// with ERROR_IO_PENDING; its record holds ERROR_IO_PENDING in Internal until it completes,
// and its event is reset when it starts and set when it ends. GetOverlappedResult gives the
// count and the request's error; with wait FALSE a pending request gives ERROR_IO_INCOMPLETE.
// CancelIo ends the calling thread's pending requests on the handle with
// ERROR_OPERATION_ABORTED before it returns.
WINPLAT_API BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred,
                                     BOOL wait);
WINPLAT_API BOOL CancelIo(HANDLE file);
// A control request to a device; ERROR_INVALID_FUNCTION for one the device does not know.
WINPLAT_API BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID inBuffer,
                                 DWORD inBufferSize, LPVOID outBuffer, DWORD outBufferSize,
                                 LPDWORD bytesReturned, LPOVERLAPPED overlapped);

WINPLAT_API BOOL DeleteFileW(LPCWSTR fileName);
WINPLAT_API BOOL DeleteFileA(LPCSTR fileName);
WINPLAT_API BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
WINPLAT_API BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
WINPLAT_API BOOL RemoveDirectoryW(LPCWSTR pathName);
WINPLAT_API BOOL RemoveDirectoryA(LPCSTR pathName);
WINPLAT_API DWORD GetFileAttributesW(LPCWSTR fileName);
WINPLAT_API DWORD GetFileAttributesA(LPCSTR fileName);

// Directory listing: '*' and '?' in the last component, compared without regard to letter
// case; a trailing ".*" also matches names without an extension. "." and ".." are listed.
typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
static_assert(sizeof(WIN32_FIND_DATAW) == 592 && sizeof(WIN32_FIND_DATAA) == 320);

WINPLAT_API HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
WINPLAT_API HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData);
WINPLAT_API BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData);
WINPLAT_API BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData);
WINPLAT_API BOOL FindClose(HANDLE find);

// System folders. Each returns the length without the NUL, or the size needed (NUL included)
// when the buffer is too small. The temp folder is private (0700) and ends in a backslash.
WINPLAT_API UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
WINPLAT_API UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
WINPLAT_API DWORD GetTempPathW(DWORD size, LPWSTR buffer);
WINPLAT_API DWORD GetTempPathA(DWORD size, LPSTR buffer);
// With unique 0 a new empty file of a free name is created; otherwise the name is only formed.
WINPLAT_API UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique,
                                  LPWSTR tempFileName);

// Environment: this process's own settings, then the machine's variables (SystemRoot, PUBLIC,
// TEMP, ...), then the host environment.
WINPLAT_API DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
WINPLAT_API DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
WINPLAT_API BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
WINPLAT_API DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

// Initialization files, read as UTF-16 LE with a byte-order mark or as UTF-8. A file name
// without a folder is looked for in the Windows folder. Sections and keys are compared
// without regard to letter case.
WINPLAT_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                           LPWSTR buffer, DWORD size, LPCWSTR fileName);
WINPLAT_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue,
                                       LPCWSTR fileName);

// The 16-bit file calls. An HFILE is the file's handle as an int.
typedef int HFILE;
typedef const CHAR* LPCCH;
#define HFILE_ERROR (static_cast<HFILE>(-1))
#define OFS_MAXPATHNAME 128
#define OF_READ 0x00000000U
#define OF_WRITE 0x00000001U
#define OF_READWRITE 0x00000002U
#define OF_SHARE_COMPAT 0x00000000U
#define OF_SHARE_EXCLUSIVE 0x00000010U
#define OF_SHARE_DENY_WRITE 0x00000020U
#define OF_SHARE_DENY_READ 0x00000030U
#define OF_SHARE_DENY_NONE 0x00000040U
#define OF_PARSE 0x00000100U
#define OF_DELETE 0x00000200U
#define OF_CREATE 0x00001000U
#define OF_EXIST 0x00004000U

typedef struct _OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;
static_assert(sizeof(OFSTRUCT) == 136);

WINPLAT_API HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT openBuffer, UINT style);
WINPLAT_API LONG _llseek(HFILE file, LONG offset, int origin);
WINPLAT_API UINT _lread(HFILE file, LPVOID buffer, UINT bytes);
WINPLAT_API UINT _lwrite(HFILE file, LPCCH buffer, UINT bytes);
WINPLAT_API HFILE _lclose(HFILE file);

#define CreateFile CreateFileW
#define DeleteFile DeleteFileW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define GetFileAttributes GetFileAttributesW
#define WIN32_FIND_DATA WIN32_FIND_DATAW
#define FindFirstFile FindFirstFileW
#define FindNextFile FindNextFileW
#define GetSystemDirectory GetSystemDirectoryW
#define GetWindowsDirectory GetWindowsDirectoryW
#define GetTempPath GetTempPathW
#define GetTempFileName GetTempFileNameW
#define GetEnvironmentVariable GetEnvironmentVariableW
#define SetEnvironmentVariable SetEnvironmentVariableW
#define ExpandEnvironmentStrings ExpandEnvironmentStringsW
#define GetPrivateProfileString GetPrivateProfileStringW
#define GetPrivateProfileInt GetPrivateProfileIntW
