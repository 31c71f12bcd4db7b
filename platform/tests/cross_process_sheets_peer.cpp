// A GUI program for the cross-process property sheet test: the modal sheet "Peer settings"
// with the test module's two pages. It reports on standard output each page's PSN_APPLY
// ("apply <page>") and, when the sheet is closed, PropertySheetW's result ("result <n>").
#include "resource.h"

#include <windows.h>

#include <prsht.h>

#include <cstdio>
#include <string>

extern "C" HMODULE TestSheetModule();

namespace {

void Report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

const char* NameOf(HWND page) {
  return reinterpret_cast<const char*>(
      reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER))->lParam);
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(page, DWLP_USER, lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_NAME && HIWORD(wParam) == EN_CHANGE)
        PropSheet_Changed(GetParent(page), page);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
        Report(std::string("apply ") + NameOf(page));
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

PROPSHEETPAGEW Page(int templateId, const char* name) {
  PROPSHEETPAGEW p{};
  p.dwSize = sizeof(p);
  p.hInstance = TestSheetModule();
  p.pszTemplate = MAKEINTRESOURCEW(templateId);
  p.pfnDlgProc = PageProc;
  p.lParam = reinterpret_cast<LPARAM>(name);
  return p;
}

}  // namespace

int main() {
  const PROPSHEETPAGEW pages[] = {Page(IDD_GENERAL, "General"), Page(IDD_ADVANCED, "Advanced")};
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOCONTEXTHELP;
  header.hInstance = TestSheetModule();
  header.pszCaption = u"Peer settings";
  header.nPages = 2;
  header.ppsp = pages;
  Report("ready");
  const INT_PTR result = PropertySheetW(&header);
  Report("result " + std::to_string(result));
  return 0;
}
