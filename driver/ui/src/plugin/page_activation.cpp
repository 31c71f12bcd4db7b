// The activation context of the pages: the version-6 common controls that the resource
// library's manifest names; the plug-in's own sheets shown inside it.
#include <windows.h>
#include <prsht.h>

#include <memory>
#include <new>

#include "sheets.h"
#include "ui_module.h"

namespace {

constexpr DWORD kFirstPathChars = 260;
constexpr int kPathAttempts = 10;

}  // namespace

HANDLE CreatePageActivationContext() {
  if (!ResourceLibrary) return INVALID_HANDLE_VALUE;
  // The buffer doubles while the name fills it; a name still cut after the last attempt is not
  // used, as it could name another file.
  DWORD chars = kFirstPathChars;
  std::unique_ptr<WCHAR[]> path;
  for (int attempt = 0;; ++attempt) {
    path.reset(new (std::nothrow) WCHAR[chars]);
    if (!path) return INVALID_HANDLE_VALUE;
    const DWORD length = GetModuleFileNameW(ResourceLibrary, path.get(), chars);
    if (length == 0) return INVALID_HANDLE_VALUE;
    if (length < chars) break;
    if (attempt + 1 == kPathAttempts) return INVALID_HANDLE_VALUE;
    chars *= 2;
  }

  ACTCTXW request = {};
  request.cbSize = sizeof(request);
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.get();
  request.lpResourceName = ISOLATIONAWARE_MANIFEST_RESOURCE_ID;
  return CreateActCtxW(&request);
}

void RunModalSheet(PROPSHEETPAGEW* pages, UINT count, const WCHAR* caption, HWND parent) {
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP;
  header.hwndParent = parent;
  header.hInstance = ResourceLibrary;
  header.pszCaption = caption;
  header.nPages = count;
  header.nStartPage = 0;
  header.ppsp = pages;

  HANDLE activation = PageActivationContext();
  ULONG_PTR cookie = 0;
  const bool activated =
      activation && activation != INVALID_HANDLE_VALUE && ActivateActCtx(activation, &cookie);
  PropertySheetW(&header);
  if (activated) DeactivateActCtx(0, cookie);
}
