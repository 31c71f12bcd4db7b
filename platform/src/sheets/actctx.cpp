// Activation contexts: a context made from a module's manifest resource (or a manifest file)
// keeps the manifest text and a reference count; each thread keeps a stack of activations.
#include "sheets/actctx_internal.h"

#include <winplat/errors.h>
#include <winplat/files.h>
#include <winplat/kernel.h>
#include <winplat/modules.h>
#include <winplat/resources.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace winplat::actctx {
namespace {

struct Context {
  // The first reference belongs to the creator and is given back with ReleaseActCtx. Changed only
  // under Lock().
  int refs = 1;
  std::string manifest;
};

// Live contexts by handle. A handle is the record's address, known only while listed.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::unordered_map<HANDLE, Context*>& Live() {
  // Never deleted, because the Stack destructor of a thread ending late may still have to release
  // contexts.
  static auto* live = new std::unordered_map<HANDLE, Context*>();
  return *live;
}

// The handle is looked up, not dereferenced, so one that has already been released gives false and
// its freed memory is not touched.
bool AddRef(HANDLE handle) {
  std::lock_guard<std::mutex> lock(Lock());
  auto it = Live().find(handle);
  if (it == Live().end()) return false;
  ++it->second->refs;
  return true;
}

void Release(HANDLE handle) {
  Context* gone = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lock());
    auto it = Live().find(handle);
    if (it == Live().end()) return;
    if (--it->second->refs == 0) {
      // Taken off the list under the lock, so no other thread can find it any more; the deletion
      // itself can then happen outside the lock.
      gone = it->second;
      Live().erase(it);
    }
  }
  delete gone;
}

struct Activation {
  ULONG_PTR cookie;
  HANDLE context;  // null: the process default
};

// The thread's activations; those still active when the thread ends give their references
// back.
struct Stack {
  // Oldest first: the last entry is the thread's current context. Each non-null context here owns
  // one reference.
  std::vector<Activation> entries;
  ~Stack() {
    for (const auto& a : entries)
      if (a.context) Release(a.context);
  }
};
// One stack per thread, so its entries need no lock; only the contexts they refer to are shared.
thread_local Stack tStack;

// Shared by all threads, so a cookie given to one thread does not match an activation on another's
// stack.
std::atomic<ULONG_PTR> gNextCookie{0x1000};

// A module image (ELF, or a Windows image) rather than a manifest file.
bool IsModuleImage(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  // A file that cannot be opened counts as no image; CreateActCtxW then tries it as a manifest
  // file, which fails with the error of the open.
  if (file == INVALID_HANDLE_VALUE) return false;
  char head[4] = {};
  DWORD got = 0;
  ReadFile(file, head, sizeof(head), &got, nullptr);
  CloseHandle(file);
  // The number of bytes read is tested too, since a shorter file leaves the rest of head at zero.
  return (got == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
         (got >= 2 && head[0] == 'M' && head[1] == 'Z');
}

std::optional<std::string> ManifestResource(HMODULE module, LPCWSTR name) {
  HRSRC resource = FindResourceW(module, name, RT_MANIFEST);
  if (!resource) return std::nullopt;  // FindResourceW set the error
  const auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  const DWORD size = SizeofResource(module, resource);
  if (!data) return std::nullopt;
  // The size is passed because resource data has no terminator. The copy also lets the caller
  // unload the module afterwards.
  return std::string(data, size);
}

std::optional<std::string> ManifestFile(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // A successful read of 0 bytes marks the end of the file.
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    text.append(buffer, got);
    if (text.size() > (1u << 20)) break;  // no manifest is that large
  }
  CloseHandle(file);
  return text;
}

// cbSize says how much of the structure the caller provides; a field may be read only if its end
// lies within that.
bool FieldInside(const ACTCTXW& a, size_t end) { return a.cbSize >= end; }

}  // namespace

// Returns a copy made under the lock, which stays valid after the context is released.
std::optional<std::string> ManifestOf(HANDLE context) {
  std::lock_guard<std::mutex> lock(Lock());
  auto it = Live().find(context);
  if (it == Live().end()) return std::nullopt;
  return it->second->manifest;
}

int RefCount(HANDLE context) {
  std::lock_guard<std::mutex> lock(Lock());
  auto it = Live().find(context);
  return it == Live().end() ? 0 : it->second->refs;
}

size_t StackDepth() { return tStack.entries.size(); }

Scope::Scope(HANDLE context) {
  // For a null or invalid handle active_ is not set, and the destructor has nothing to undo.
  if (context && context != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context, &cookie_);
}

Scope::~Scope() {
  // Without the force flag this works only for the thread's newest activation, so scopes must end
  // in reverse order and on the thread that began them.
  if (active_) DeactivateActCtx(0, cookie_);
}

}  // namespace winplat::actctx

using namespace winplat::actctx;

HANDLE CreateActCtxW(PCACTCTXW actCtx) {
  constexpr DWORD kKnown = ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID | ACTCTX_FLAG_LANGID_VALID |
                           ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID |
                           ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_SET_PROCESS_DEFAULT |
                           ACTCTX_FLAG_APPLICATION_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
  // The fields up to lpSource are the minimum. Unknown flags are refused instead of ignored.
  if (!actCtx || !FieldInside(*actCtx, offsetof(ACTCTXW, wProcessorArchitecture)) ||
      (actCtx->dwFlags & ~kKnown)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const ACTCTXW& a = *actCtx;
  const bool byModule = (a.dwFlags & ACTCTX_FLAG_HMODULE_VALID) != 0;
  const bool named = (a.dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) != 0;
  // The end of lpResourceName is given as the offset of the field after it, lpApplicationName.
  if ((byModule && !FieldInside(a, offsetof(ACTCTXW, hModule) + sizeof(HMODULE))) ||
      (named && (!FieldInside(a, offsetof(ACTCTXW, lpApplicationName)) || !a.lpResourceName))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }

  std::optional<std::string> manifest;
  if (byModule) {
    // A module can hold several manifests, so the resource must be named.
    if (!named) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    manifest = ManifestResource(a.hModule, a.lpResourceName);
  } else {
    if (!a.lpSource || !a.lpSource[0]) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    // A module already loaded is read in place; another is loaded for the read.
    HMODULE module = GetModuleHandleW(a.lpSource);
    // Checked before the file is opened, so that a missing path is reported with its own error.
    if (!module && GetFileAttributesW(a.lpSource) == INVALID_FILE_ATTRIBUTES)
      return INVALID_HANDLE_VALUE;  // the error of the path
    if (module || IsModuleImage(a.lpSource)) {
      if (!named) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      bool loaded = false;
      if (!module) {
        module = LoadLibraryW(a.lpSource);
        if (!module) return INVALID_HANDLE_VALUE;
        // Only a module loaded here is freed below; one that was already loaded keeps its
        // reference count.
        loaded = true;
      }
      manifest = ManifestResource(module, a.lpResourceName);
      if (loaded) {
        // FreeLibrary may change the last error, so the result of the resource search is saved
        // around it.
        const DWORD error = GetLastError();
        FreeLibrary(module);
        SetLastError(error);
      }
    } else {
      manifest = ManifestFile(a.lpSource);
    }
  }
  if (!manifest) return INVALID_HANDLE_VALUE;
  // The text is searched, not parsed: this is the only test made of the manifest's content.
  if (manifest->find("<assembly") == std::string::npos) {
    SetLastError(ERROR_SXS_CANT_GEN_ACTCTX);
    return INVALID_HANDLE_VALUE;
  }
  auto* context = new Context();
  context->manifest = std::move(*manifest);
  HANDLE handle = reinterpret_cast<HANDLE>(context);
  std::lock_guard<std::mutex> lock(Lock());
  // From here on the other functions recognise the handle; they treat an unlisted one as unknown.
  Live()[handle] = context;
  return handle;
}

void AddRefActCtx(HANDLE actCtx) { AddRef(actCtx); }

// Gives back one reference. Activations hold their own, so a context released while active lives
// until its last deactivation. An unknown handle is ignored.
void ReleaseActCtx(HANDLE actCtx) { Release(actCtx); }

BOOL ActivateActCtx(HANDLE actCtx, ULONG_PTR* cookie) {
  // AddRef comes last in the test, so a null cookie fails without leaving a reference behind. A
  // null context is valid and activates the process default, which takes no reference.
  if (!cookie || actCtx == INVALID_HANDLE_VALUE || (actCtx && !AddRef(actCtx))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *cookie = gNextCookie.fetch_add(1);
  tStack.entries.push_back({*cookie, actCtx});
  return TRUE;
}

BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie) {
  auto& entries = tStack.entries;
  size_t at = entries.size();
  for (size_t i = entries.size(); i-- > 0;) {
    if (entries[i].cookie == cookie) {
      at = i;
      break;
    }
  }
  if (at == entries.size()) {
    SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
    return FALSE;
  }
  // With activations 1, 2 and 3 on the stack, ending 1 fails unless forced; when forced, 3, 2 and
  // 1 are removed in that order.
  if (at + 1 != entries.size() && !(flags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION)) {
    SetLastError(ERROR_SXS_EARLY_DEACTIVATION);
    return FALSE;
  }
  // Forced: the activations above it go with it.
  while (entries.size() > at) {
    const HANDLE context = entries.back().context;
    // The entry is removed before its reference is given back, so the stack never holds a context
    // it no longer owns.
    entries.pop_back();
    if (context) Release(context);
  }
  return TRUE;
}

BOOL GetCurrentActCtx(HANDLE* actCtx) {
  if (!actCtx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *actCtx = nullptr;
  if (!tStack.entries.empty()) {
    const HANDLE top = tStack.entries.back().context;
    // The caller gets a reference of its own and must release it. With no activation, or the
    // process default on top, the result is null and the call still succeeds.
    if (top && AddRef(top)) *actCtx = top;
  }
  return TRUE;
}
