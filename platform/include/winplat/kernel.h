// Kernel objects: handles, synchronisation, threads, time, the interlocked functions.
//
// Every wait, Sleep, GetTickCount and QueryPerformanceCounter runs on one simulated clock that
// V820_CLOCK_SCALE speeds up (10: Sleep(1000) takes 100 ms). GetLocalTime and GetSystemTime
// give the real wall-clock time.
#pragma once

#include <winplat/types.h>

// Handles.
WINPLAT_API BOOL CloseHandle(HANDLE handle);
WINPLAT_API HANDLE GetCurrentProcess();  // pseudo handle, needs no CloseHandle
WINPLAT_API HANDLE GetCurrentThread();   // pseudo handle, needs no CloseHandle
WINPLAT_API DWORD GetCurrentProcessId();
WINPLAT_API DWORD GetCurrentThreadId();  // the kernel's thread id

// Waits.
#define INFINITE 0xFFFFFFFFU
#define WAIT_OBJECT_0 0x00000000U
#define WAIT_ABANDONED 0x00000080U
#define WAIT_ABANDONED_0 0x00000080U
#define WAIT_IO_COMPLETION 0x000000C0U
#define WAIT_FAILED 0xFFFFFFFFU
#define MAXIMUM_WAIT_OBJECTS 64
// WAIT_TIMEOUT is in winplat/errors.h.

WINPLAT_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WINPLAT_API DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
WINPLAT_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                         DWORD milliseconds);
WINPLAT_API DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll,
                                           DWORD milliseconds, BOOL alertable);
WINPLAT_API void Sleep(DWORD milliseconds);
WINPLAT_API DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Access rights (accepted and ignored: every handle has full access).
#define SYNCHRONIZE 0x00100000U
#define EVENT_MODIFY_STATE 0x0002U
#define EVENT_ALL_ACCESS 0x001F0003U
#define MUTEX_MODIFY_STATE 0x0001U
#define MUTEX_ALL_ACCESS 0x001F0001U

// Events. A name is known within the process.
WINPLAT_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset,
                                BOOL initialState, LPCSTR name);
WINPLAT_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset,
                                BOOL initialState, LPCWSTR name);
WINPLAT_API HANDLE OpenEventW(DWORD access, BOOL inheritHandle, LPCWSTR name);
WINPLAT_API BOOL SetEvent(HANDLE event);
WINPLAT_API BOOL ResetEvent(HANDLE event);
#define CreateEvent CreateEventW
#define OpenEvent OpenEventW

// Mutexes. A name is known to every process of the machine: the mutex excludes threads of
// other processes, and a mutex whose owner ended without releasing it is abandoned.
WINPLAT_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
WINPLAT_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner,
                                LPCWSTR name);
WINPLAT_API HANDLE OpenMutexW(DWORD access, BOOL inheritHandle, LPCWSTR name);
WINPLAT_API BOOL ReleaseMutex(HANDLE mutex);
#define CreateMutex CreateMutexW
#define OpenMutex OpenMutexW

// Critical sections: recursive, within the process. The fields are the stand-in's own.
typedef struct _CRITICAL_SECTION {
  PVOID DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;  // the lock, made by InitializeCriticalSection
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

WINPLAT_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
WINPLAT_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section,
                                                       DWORD spinCount);
WINPLAT_API void EnterCriticalSection(LPCRITICAL_SECTION section);
WINPLAT_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
WINPLAT_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
WINPLAT_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Threads. A thread handle is signalled when the thread has ended.
typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;
#define CREATE_SUSPENDED 0x00000004U
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000U
#define STILL_ACTIVE 259U

WINPLAT_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                                LPTHREAD_START_ROUTINE startAddress, LPVOID parameter,
                                DWORD creationFlags, LPDWORD threadId);
WINPLAT_API DWORD ResumeThread(HANDLE thread);
WINPLAT_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
WINPLAT_API DWORD GetThreadId(HANDLE thread);

// Time.
WINPLAT_API DWORD GetTickCount();
WINPLAT_API ULONGLONG GetTickCount64();
WINPLAT_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
WINPLAT_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
WINPLAT_API void GetLocalTime(LPSYSTEMTIME time);
WINPLAT_API void GetSystemTime(LPSYSTEMTIME time);
WINPLAT_API void GetSystemTimeAsFileTime(LPFILETIME time);
WINPLAT_API BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
WINPLAT_API BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
// The local zone is the host's (TZ). FileTimeToLocalFileTime applies the zone's offset in force
// now; SystemTimeToTzSpecificLocalTime the one in force at the given time. Only a null zone
// is supported.
typedef struct _TIME_ZONE_INFORMATION TIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;
WINPLAT_API BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
WINPLAT_API BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* timeZone,
                                                 const SYSTEMTIME* universalTime,
                                                 LPSYSTEMTIME localTime);

// Interlocked operations: sequentially consistent, on naturally aligned values.
inline LONG InterlockedIncrement(LONG volatile* addend) {
  return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* addend) {
  return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
// These return the value before the operation.
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange,
                                       LONG comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* destination, PVOID exchange,
                                               PVOID comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return comparand;
}
