// A property sheet page handle: the caller's PROPSHEETPAGEW copied whole, its title and its
// template made ready to be created as a child of the sheet. Internal to winplat.
#pragma once

#include <winplat/prsht.h>

#include <optional>
#include <string>
#include <vector>

struct _PSP {
  // dwSize bytes of the caller's record (at least sizeof(PROPSHEETPAGEW), zero-filled past
  // dwSize); the page's WM_INITDIALOG gets its address.
  std::vector<unsigned char> record;
  PROPSHEETPAGEW& Page() { return *reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
  HANDLE actCtx = nullptr;  // with PSP_USEFUSIONCONTEXT, referenced while the page lives
};

namespace winplat::sheets {

// The page's template as a child page: WS_CHILD | DS_CONTROL instead of the popup styles,
// invisible. Its size (dialog units) and caption come with it. Nothing when the template is
// missing or malformed.
struct PageTemplate {
  std::vector<unsigned char> bytes;
  short cx = 0, cy = 0;
  std::u16string caption;
};
std::optional<PageTemplate> LoadPageTemplate(HPROPSHEETPAGE page);

// The tab's text: pszTitle (a string, or a string id of hInstance) with PSP_USETITLE, else the
// template's caption.
std::u16string PageTitle(HPROPSHEETPAGE page, const PageTemplate& t);

}  // namespace winplat::sheets
