// The process's thread pool: work objects whose callbacks run on a fixed set of threads, one per
// processor, started with the first submitted work and kept for the life of the process.
// Only the default pool: every callback environment passed must be null.
#pragma once

#include <winplat/types.h>

typedef struct _TP_WORK TP_WORK, *PTP_WORK;
typedef struct _TP_CALLBACK_INSTANCE TP_CALLBACK_INSTANCE, *PTP_CALLBACK_INSTANCE;
typedef struct _TP_CALLBACK_ENVIRON_V3 TP_CALLBACK_ENVIRON, *PTP_CALLBACK_ENVIRON;
typedef VOID(CALLBACK* PTP_WORK_CALLBACK)(PTP_CALLBACK_INSTANCE instance, PVOID context,
                                          PTP_WORK work);

// A work object that runs `callback` with `context` once per submission. Null, with
// ERROR_INVALID_PARAMETER, for a null callback or an environment other than the default pool's.
WINPLAT_API PTP_WORK CreateThreadpoolWork(PTP_WORK_CALLBACK callback, PVOID context,
                                          PTP_CALLBACK_ENVIRON environment);
// Queues one more callback of the work; the callbacks of several submissions run in parallel.
WINPLAT_API VOID SubmitThreadpoolWork(PTP_WORK work);
// Waits until no callback of the work runs or waits to run; with cancelPending, the callbacks
// that have not started are dropped first.
WINPLAT_API VOID WaitForThreadpoolWorkCallbacks(PTP_WORK work, BOOL cancelPending);
// Frees the work at once, or after its outstanding callbacks when it has some.
WINPLAT_API VOID CloseThreadpoolWork(PTP_WORK work);
