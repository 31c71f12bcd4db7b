// Kernel objects: handles, synchronisation, threads, time, the interlocked functions.
#pragma once

#include <winplat/types.h>

WINPLAT_API BOOL CloseHandle(HANDLE handle);
