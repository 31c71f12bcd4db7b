// CommonPropertySheetUIW: the common property sheet UI. A sheet routine, and the routines it
// adds with CPSFUNC_ADD_PFNPROPSHEETUIW, build one property sheet of their pages; compstui
// calls each with the reasons of the sheet's life and shows the pages with PropertySheetW.
#include <compstui.h>

#include "ui_records.h"

#include <winplat/errors.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <map>
#include <vector>

namespace printer_core {
namespace {

struct CpsuiSheet;

// A routine of the sheet; its address is the handle the routine gets as hComPropSheet.
struct RoutineNode {
  CpsuiSheet* sheet = nullptr;
  RoutineNode* parent = nullptr;
  PFNPROPSHEETUI routine = nullptr;
  PROPSHEETUI_INFO info = {};
};

// A page added by a routine; its address is the handle CPSFUNC_ADD_PROPSHEETPAGEW returns.
struct PageNode {
  RoutineNode* owner = nullptr;
  HPROPSHEETPAGE page = nullptr;
};

struct CpsuiSheet {
  std::vector<std::unique_ptr<RoutineNode>> routines;  // in the order they were added
  std::vector<std::unique_ptr<PageNode>> pages;
  bool shown = false;  // the pages went to PropertySheetW, which destroys them
};

// Handles of every live sheet (true for a page's), so that a stale or foreign handle is
// refused.
std::mutex& HandleLock() {
  static std::mutex lock;
  return lock;
}
std::map<const void*, bool>& Handles() {
  static auto* handles = new std::map<const void*, bool>;
  return *handles;
}
void AddHandle(const RoutineNode* handle) {
  std::lock_guard lock(HandleLock());
  Handles()[handle] = false;
}
void AddHandle(const PageNode* handle) {
  std::lock_guard lock(HandleLock());
  Handles()[handle] = true;
}
void RemoveHandle(const void* handle) {
  std::lock_guard lock(HandleLock());
  Handles().erase(handle);
}
// The routine a handle stands for: its own, or the one that added the page; null for an
// unknown handle.
RoutineNode* RoutineOf(const void* handle) {
  std::lock_guard lock(HandleLock());
  auto it = Handles().find(handle);
  if (it == Handles().end()) return nullptr;
  if (it->second) return static_cast<const PageNode*>(handle)->owner;
  return const_cast<RoutineNode*>(static_cast<const RoutineNode*>(handle));
}

LONG_PTR CALLBACK ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2);

LONG CallRoutine(RoutineNode& node, WORD reason, LPARAM lParam) {
  node.info.cbSize = sizeof(PROPSHEETUI_INFO);
  node.info.Version = PROPSHEETUI_INFO_VERSION;
  node.info.Reason = reason;
  node.info.hComPropSheet = &node;
  node.info.pfnComPropSheet = ComPropSheet;
  return node.routine(&node.info, lParam);
}

RoutineNode* AddRoutine(CpsuiSheet& sheet, RoutineNode* parent, PFNPROPSHEETUI routine,
                        LPARAM lParamInit) {
  auto node = std::make_unique<RoutineNode>();
  node->sheet = &sheet;
  node->parent = parent;
  node->routine = routine;
  node->info.lParamInit = lParamInit;
  RoutineNode* added = node.get();
  sheet.routines.push_back(std::move(node));
  AddHandle(added);
  if (CallRoutine(*added, PROPSHEETUI_REASON_INIT, lParamInit) > 0) return added;
  // A routine that refuses its INIT is destroyed with what it added.
  CallRoutine(*added, PROPSHEETUI_REASON_DESTROY, 0);
  RemoveHandle(added);
  auto& pages = sheet.pages;
  for (auto it = pages.begin(); it != pages.end();) {
    if ((*it)->owner == added) {
      DestroyPropertySheetPage((*it)->page);
      RemoveHandle(it->get());
      it = pages.erase(it);
    } else {
      ++it;
    }
  }
  sheet.routines.pop_back();
  return nullptr;
}

CompstuiPage RecordOf(const PROPSHEETPAGEW& page) {
  CompstuiPage record;
  record.templateId = reinterpret_cast<ULONG_PTR>(page.pszTemplate);
  if ((page.dwFlags & PSP_USETITLE) && page.pszTitle != nullptr && !IS_INTRESOURCE(page.pszTitle))
    record.title = page.pszTitle;
  record.flags = page.dwFlags;
  record.instance = page.hInstance;
  record.lParam = page.lParam;
  if (page.dwSize >= PROPSHEETPAGEW_V3_SIZE) record.actCtx = page.hActCtx;
  return record;
}

LONG_PTR AddPage(RoutineNode& owner, HPROPSHEETPAGE page) {
  auto node = std::make_unique<PageNode>();
  node->owner = &owner;
  node->page = page;
  PageNode* added = node.get();
  owner.sheet->pages.push_back(std::move(node));
  AddHandle(added);
  return reinterpret_cast<LONG_PTR>(added);
}

// Calls the routine the handle belongs to and then its parents, most recent first, until one
// answers below 1; the number of routines called.
LONG_PTR SetResult(RoutineNode& caller, LPARAM target, LPARAM result) {
  const void* handle = target != 0 ? reinterpret_cast<const void*>(target) : &caller;
  RoutineNode* node = RoutineOf(handle);
  if (node == nullptr || node->sheet != caller.sheet) return -1;
  RecordSetResult(result);
  SETRESULT_INFO info = {
      .cbSize = sizeof(SETRESULT_INFO), .hSetResult = const_cast<void*>(handle), .Result = result};
  LONG_PTR called = 0;
  for (; node != nullptr; node = node->parent) {
    ++called;
    if (CallRoutine(*node, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info)) < 1)
      break;
  }
  return called;
}

LONG_PTR CALLBACK ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
  RoutineNode* node = RoutineOf(handle);
  if (node == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  CpsuiSheet& sheet = *node->sheet;
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
      if (page == nullptr || sheet.shown) return 0;
      RecordPage(RecordOf(*page));
      HPROPSHEETPAGE made = CreatePropertySheetPageW(page);
      return made != nullptr ? AddPage(*node, made) : 0;
    }
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
      return page != nullptr && !sheet.shown ? AddPage(*node, page) : 0;
    }
    case CPSFUNC_ADD_PFNPROPSHEETUIW: {
      auto routine = reinterpret_cast<PFNPROPSHEETUI>(lParam1);
      if (routine == nullptr || sheet.shown) return 0;
      return reinterpret_cast<LONG_PTR>(AddRoutine(sheet, node, routine, lParam2));
    }
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(sheet.pages.size());
    case CPSFUNC_SET_RESULT:
      return SetResult(*node, lParam1, lParam2);
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}

void Destroy(CpsuiSheet& sheet, LPARAM lParam) {
  for (auto it = sheet.routines.rbegin(); it != sheet.routines.rend(); ++it)
    CallRoutine(**it, PROPSHEETUI_REASON_DESTROY, lParam);
  for (auto& page : sheet.pages) {
    if (!sheet.shown) DestroyPropertySheetPage(page->page);
    RemoveHandle(page.get());
  }
  for (auto& routine : sheet.routines) RemoveHandle(routine.get());
}

}  // namespace
}  // namespace printer_core

using namespace printer_core;

LONG WINAPI CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI routine, LPARAM lParam,
                                   LPDWORD pResult) {
  if (pResult != nullptr) *pResult = CPSUI_CANCEL;
  if (routine == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  CpsuiSheet sheet;
  RoutineNode* root = AddRoutine(sheet, nullptr, routine, lParam);
  if (root == nullptr) {
    SetLastError(ERROR_CANCELLED);
    return ERR_CPSUI_GETLASTERROR;
  }

  std::u16string caption;
  PROPSHEETUI_INFO_HEADER header = {.cbSize = sizeof(PROPSHEETUI_INFO_HEADER), .hWndParent = owner};
  if (CallRoutine(*root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) >
          0 &&
      header.pTitle != nullptr)
    caption = header.pTitle;
  RecordSheetCaption(caption);

  INT_PTR shown = -1;
  if (!sheet.pages.empty()) {
    std::vector<HPROPSHEETPAGE> pages;
    for (auto& page : sheet.pages) pages.push_back(page->page);
    // The sheet has its Help button whatever its pages say.
    PROPSHEETHEADERW sheetHeader = {.dwSize = PROPSHEETHEADERW_V2_SIZE,
                                    .dwFlags = PSH_HASHELP,
                                    .hwndParent = owner,
                                    .pszCaption = caption.c_str(),
                                    .nPages = static_cast<UINT>(pages.size()),
                                    .phpage = pages.data()};
    sheet.shown = true;
    shown = PropertySheetW(&sheetHeader);
  } else {
    SetLastError(ERROR_INVALID_DATA);
  }
  Destroy(sheet, shown > 0 ? 1 : 0);
  if (shown < 0) return ERR_CPSUI_GETLASTERROR;
  if (pResult != nullptr) *pResult = static_cast<DWORD>(root->info.Result);
  return shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
}
