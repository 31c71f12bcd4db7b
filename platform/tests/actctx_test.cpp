// Activation contexts: made from a module's manifest resource, by handle or by path, the
// errors for missing manifests and bad arguments, the per-thread activation stack with its
// cookies, and the references a context holds; pages made in their context.
#include "sheets/actctx_internal.h"
#include "sheets/sheet_harness.h"

#include <winplat_testing/sheets.h>
#include <winplat_testing/windows.h>

#include <gtest/gtest.h>

#include <thread>

// The module without any manifest resource, needed below for the case that fails with
// ERROR_RESOURCE_TYPE_NOT_FOUND.
extern "C" HMODULE TestDialogModule();

using namespace sheet_test;
using namespace winplat::testing;
namespace actctx = winplat::actctx;

namespace {

// Fills a valid request for a manifest of a loaded module. hModule and lpResourceName count only
// when their flags are set, so both flags go in here; the failure cases then spoil one field or
// flag at a time.
ACTCTXW FromModule(HMODULE module, LPCWSTR name) {
  ACTCTXW a{};
  a.cbSize = sizeof(a);
  a.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  a.hModule = module;
  a.lpResourceName = name;
  return a;
}

// GetModuleFileNameW returns the length without the terminator, so exactly n characters are taken;
// a failure gives n = 0 and an empty path.
std::u16string ModulePath(HMODULE module) {
  WCHAR path[1024];
  const DWORD n = GetModuleFileNameW(module, path, 1024);
  return std::u16string(path, n);
}

TEST(ActCtx, MadeFromTheManifestOfAModuleByHandleOrPath) {
  ACTCTXW byHandle = FromModule(TestSheetModule(), ISOLATIONAWARE_MANIFEST_RESOURCE_ID);
  HANDLE a = CreateActCtxW(&byHandle);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  // An absent manifest becomes an empty text, so the search fails as an expectation instead of
  // reading an empty value.
  EXPECT_NE(actctx::ManifestOf(a).value_or("").find("V820.SheetTest"), std::string::npos);

  const std::u16string path = ModulePath(TestSheetModule());
  ACTCTXW byPath{};
  byPath.cbSize = sizeof(byPath);
  // Without ACTCTX_FLAG_HMODULE_VALID the module is named by lpSource. The structure holds only a
  // pointer, so `path` must stay alive until the call returns.
  byPath.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  byPath.lpSource = path.c_str();
  // Id 2 is the value of ISOLATIONAWARE_MANIFEST_RESOURCE_ID, so this names the same resource as
  // the request by handle and the two manifests must be equal.
  byPath.lpResourceName = MAKEINTRESOURCEW(2);
  HANDLE b = CreateActCtxW(&byPath);
  ASSERT_NE(b, INVALID_HANDLE_VALUE) << GetLastError();
  // Equal requests are not merged: each gives its own context with its own count.
  EXPECT_NE(a, b);
  EXPECT_EQ(actctx::ManifestOf(a), actctx::ManifestOf(b));
  ReleaseActCtx(a);
  ReleaseActCtx(b);
  // Each context had only its creation reference, so one release ends it. The two helpers still
  // answer for an ended handle, with 0 and with nothing.
  EXPECT_EQ(actctx::RefCount(a), 0);
  EXPECT_FALSE(actctx::ManifestOf(b));
}

TEST(ActCtx, MissingManifestsAndBadArgumentsFail) {
  const std::u16string sheetPath = ModulePath(TestSheetModule());
  const std::u16string missingPath = u"C:\\Windows\\System32\\no_such_module.dll";
  struct Case {
    const char* what;
    ACTCTXW actCtx;
    DWORD error;
  };
  ACTCTXW noManifest = FromModule(TestDialogModule(), MAKEINTRESOURCEW(2));
  // This module does have manifests, only none with id 1, so the error concerns the name and not
  // the resource type.
  ACTCTXW otherId = FromModule(TestSheetModule(), MAKEINTRESOURCEW(1));
  ACTCTXW unknownFlag = FromModule(TestSheetModule(), MAKEINTRESOURCEW(2));
  // 0x100 lies just above the highest defined flag, ACTCTX_FLAG_HMODULE_VALID (0x80).
  unknownFlag.dwFlags |= 0x100;
  ACTCTXW noName = FromModule(TestSheetModule(), nullptr);
  // With only the module flag left, nothing says which manifest of the module is meant.
  noName.dwFlags &= ~static_cast<DWORD>(ACTCTX_FLAG_RESOURCE_NAME_VALID);
  ACTCTXW shortSize = FromModule(TestSheetModule(), MAKEINTRESOURCEW(2));
  // Eight bytes cover cbSize and dwFlags only; lpSource and all that follows lie outside the
  // stated size.
  shortSize.cbSize = 8;
  ACTCTXW missingFile{};
  missingFile.cbSize = sizeof(missingFile);
  missingFile.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  missingFile.lpSource = missingPath.c_str();
  missingFile.lpResourceName = MAKEINTRESOURCEW(2);
  ACTCTXW noSource{};
  noSource.cbSize = sizeof(noSource);
  for (const Case& c : {Case{"module without manifests", noManifest, ERROR_RESOURCE_TYPE_NOT_FOUND},
                        Case{"no manifest of that id", otherId, ERROR_RESOURCE_NAME_NOT_FOUND},
                        Case{"unknown flag", unknownFlag, ERROR_INVALID_PARAMETER},
                        Case{"module without a resource name", noName, ERROR_INVALID_PARAMETER},
                        Case{"short structure", shortSize, ERROR_INVALID_PARAMETER},
                        Case{"missing file", missingFile, ERROR_FILE_NOT_FOUND},
                        Case{"no source", noSource, ERROR_INVALID_PARAMETER}}) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, since neighbouring cases expect the same error and a value left by
    // one would otherwise pass for the next.
    SetLastError(0);
    EXPECT_EQ(CreateActCtxW(&c.actCtx), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_EQ(CreateActCtxW(nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// References are traced by number: creation gives a context 1, each activation adds 1 and its
// deactivation takes it back.
TEST(ActCtx, ActivationsStackPerThreadWithTheirReferences) {
  ACTCTXW info = FromModule(TestSheetModule(), MAKEINTRESOURCEW(2));
  HANDLE a = CreateActCtxW(&info);
  HANDLE b = CreateActCtxW(&info);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  HANDLE current = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(GetCurrentActCtx(&current));
  // With nothing active the call succeeds and gives null; the INVALID_HANDLE_VALUE put there
  // before shows that it was really written.
  EXPECT_EQ(current, nullptr);

  ULONG_PTR first = 0, second = 0;
  ASSERT_TRUE(ActivateActCtx(a, &first));
  ASSERT_TRUE(ActivateActCtx(b, &second));
  EXPECT_NE(first, second);
  EXPECT_EQ(actctx::RefCount(a), 2);
  ASSERT_TRUE(GetCurrentActCtx(&current));
  EXPECT_EQ(current, b);
  // One for creation, one for the activation and one that GetCurrentActCtx added for its caller,
  // which is why `current` is released next.
  EXPECT_EQ(actctx::RefCount(b), 3);
  ReleaseActCtx(current);

  // Only the top one may go, unless forced; another thread's stack is its own.
  SetLastError(0);
  EXPECT_FALSE(DeactivateActCtx(0, first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_EARLY_DEACTIVATION));
  // The refused call changed nothing: both activations are still there.
  EXPECT_EQ(actctx::StackDepth(), 2u);
  // Joined at once, so the captured locals outlive the thread and its checks run while this
  // thread's two activations stand.
  std::thread([&] {
    EXPECT_EQ(actctx::StackDepth(), 0u);
    SetLastError(0);
    EXPECT_FALSE(DeactivateActCtx(0, second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_INVALID_DEACTIVATION));
  }).join();
  EXPECT_TRUE(DeactivateActCtx(0, second));
  EXPECT_TRUE(DeactivateActCtx(0, first));
  EXPECT_EQ(actctx::RefCount(a), 1);
  EXPECT_EQ(actctx::RefCount(b), 1);

  // Forced early deactivation takes the activations above it too.
  ASSERT_TRUE(ActivateActCtx(a, &first));
  ASSERT_TRUE(ActivateActCtx(b, &second));
  EXPECT_TRUE(DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, first));
  EXPECT_EQ(actctx::StackDepth(), 0u);

  // A context released while active lives until it is deactivated; AddRefActCtx keeps it.
  ASSERT_TRUE(ActivateActCtx(a, &first));
  ReleaseActCtx(a);
  // The count was 2 before the release. The 1 left belongs to the activation and goes with it.
  EXPECT_EQ(actctx::RefCount(a), 1);
  EXPECT_TRUE(DeactivateActCtx(0, first));
  EXPECT_EQ(actctx::RefCount(a), 0);
  AddRefActCtx(b);
  ReleaseActCtx(b);
  EXPECT_EQ(actctx::RefCount(b), 1);

  // A thread that ends with an activation gives its reference back.
  std::thread([&] {
    ULONG_PTR cookie = 0;
    // Nobody deactivates this cookie, so the fall from 2 to 1 after the join comes from the
    // thread's end alone.
    EXPECT_TRUE(ActivateActCtx(b, &cookie));
    EXPECT_EQ(actctx::RefCount(b), 2);
  }).join();
  EXPECT_EQ(actctx::RefCount(b), 1);
  ReleaseActCtx(b);
  ULONG_PTR cookie = 0;
  SetLastError(0);
  EXPECT_FALSE(ActivateActCtx(b, &cookie));  // released: no longer a context
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ActCtx, PagesOfHandlesAreMadeInTheirContextAndHoldIt) {
  Log::Get().Take();
  ACTCTXW info = FromModule(TestSheetModule(), MAKEINTRESOURCEW(2));
  HANDLE context = CreateActCtxW(&info);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  PageConfig general{"General"}, advanced{"Advanced"};
  // Only the first page asks for a context; the second is the counterpart that must see none.
  PROPSHEETPAGEW records[2] = {Page(IDD_GENERAL, general, PSP_USEFUSIONCONTEXT),
                               Page(IDD_ADVANCED, advanced)};
  // Set before the page handle is created, because creation is what takes the reference.
  records[0].hActCtx = context;
  HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&records[0]),
                               CreatePropertySheetPageW(&records[1])};
  ASSERT_NE(handles[0], nullptr);
  ASSERT_NE(handles[1], nullptr);
  // One reference from CreateActCtxW and one held by the first page's handle.
  EXPECT_EQ(actctx::RefCount(context), 2);
  ReleaseActCtx(context);  // the page keeps it

  PROPSHEETHEADERW h = Header(0, nullptr, 2);
  // ppsp and phpage share storage in the header; with this flag cleared the sheet reads an array
  // of page handles there, not page records.
  h.dwFlags &= ~static_cast<DWORD>(PSH_PROPSHEETPAGE);
  h.phpage = handles;
  SheetRun run(h);
  HWND sheet = WaitForSheet(u"Card settings");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(general.seenActCtx, context);
  // A page's dialog is made when it is first shown, so the second tab must be chosen before its
  // context can be checked.
  ASSERT_TRUE(SwitchSheetTab(sheet, 1));
  EXPECT_EQ(advanced.seenActCtx, nullptr);
  ASSERT_TRUE(PressSheetButton(sheet, SheetButton::Ok));
  EXPECT_EQ(run.Join(), 1);
  // The sheet destroyed the pages it was given, and with them the context's last reference.
  EXPECT_EQ(actctx::RefCount(context), 0);
  Log::Get().Take();
}

}  // namespace
