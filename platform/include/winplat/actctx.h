// Activation contexts: made from a module's manifest, activated and deactivated per thread.
//
// The stand-in keeps them as bookkeeping: a context holds its manifest text and a reference
// count, and each thread has a stack of activations named by cookies.
#pragma once

#include <winplat/types.h>

#ifndef ERROR_SXS_CANT_GEN_ACTCTX
#define ERROR_SXS_CANT_GEN_ACTCTX 14001L
#endif
#ifndef ERROR_SXS_EARLY_DEACTIVATION
#define ERROR_SXS_EARLY_DEACTIVATION 14084L
#endif
#ifndef ERROR_SXS_INVALID_DEACTIVATION
#define ERROR_SXS_INVALID_DEACTIVATION 14085L
#endif

typedef WORD LANGID;

typedef struct tagACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  LANGID wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
} ACTCTXW, *PACTCTXW;
typedef const ACTCTXW* PCACTCTXW;

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001
#define ACTCTX_FLAG_LANGID_VALID 0x00000002
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080

#define DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION 0x00000001

// The manifest resource ids of a program and of a library.
#define CREATEPROCESS_MANIFEST_RESOURCE_ID MAKEINTRESOURCEW(1)
#define ISOLATIONAWARE_MANIFEST_RESOURCE_ID MAKEINTRESOURCEW(2)

// The context of the RT_MANIFEST resource lpResourceName of hModule (with
// ACTCTX_FLAG_HMODULE_VALID) or of the module file lpSource; a module needs
// ACTCTX_FLAG_RESOURCE_NAME_VALID. A source that is no module is read as a manifest file.
// INVALID_HANDLE_VALUE on failure: ERROR_INVALID_PARAMETER for an unknown flag or a missing
// field, ERROR_FILE_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND when the module has no manifest,
// ERROR_RESOURCE_NAME_NOT_FOUND when it has none of that id.
WINPLAT_API HANDLE CreateActCtxW(PCACTCTXW actCtx);
WINPLAT_API void AddRefActCtx(HANDLE actCtx);
WINPLAT_API void ReleaseActCtx(HANDLE actCtx);
// Pushes the context on the thread's stack (it holds a reference while active).
WINPLAT_API BOOL ActivateActCtx(HANDLE actCtx, ULONG_PTR* cookie);
// Pops the activation the cookie names; it must be the top one unless the flag is given.
WINPLAT_API BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
// The thread's active context, with a reference for the caller; null when none is active.
WINPLAT_API BOOL GetCurrentActCtx(HANDLE* actCtx);

#define CreateActCtx CreateActCtxW
