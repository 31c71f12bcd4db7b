// Property sheet pages: CreatePropertySheetPageW copies the caller's record, the sheet loads
// each page's template as a child dialog when it first shows it.
#include "sheets/pages.h"

#include "user/dialogs/template.h"

#include <winplat/actctx.h>
#include <winplat/errors.h>
#include <winplat/kernel.h>
#include <winplat/resources.h>

#include <cstring>

// Turns a caller's page record into an owned handle, and that handle into a child dialog template
// and a tab title. CreatePropertySheetPageW copies the record and may take a reference on its
// activation context; DestroyPropertySheetPage gives back both. In between, LoadPageTemplate reads
// the dialog from memory or from a resource and restyles a private copy, and PageTitle can fall
// back on the caption found there, so it runs second. The asserted sizes are the ones dwSize is
// compared with.
static_assert(PROPSHEETPAGEW_V1_SIZE == 72, "PROPSHEETPAGEW version 1");
static_assert(PROPSHEETPAGEW_V2_SIZE == 88, "PROPSHEETPAGEW version 2");
static_assert(PROPSHEETPAGEW_V3_SIZE == 96, "PROPSHEETPAGEW version 3");
static_assert(PROPSHEETPAGEW_V4_SIZE == 104, "PROPSHEETPAGEW version 4");
static_assert(PROPSHEETHEADERW_V1_SIZE == 72, "PROPSHEETHEADERW version 1");
static_assert(PROPSHEETHEADERW_V2_SIZE == 96, "PROPSHEETHEADERW version 2");

namespace winplat::sheets {
namespace {

// The byte count of a well-formed template in memory (PSP_DLGINDIRECT gives no size).
size_t TemplateSize(const BYTE* p) {
  // Offset from p in bytes; it walks the header and then each item, and ends as the size.
  size_t at = 0;
  auto word = [&](size_t pos) {
    WORD w;
    std::memcpy(&w, p + pos, sizeof(w));
    return w;
  };
  auto skipString = [&] {
    while (word(at) != 0) at += 2;
    at += 2;
  };
  // A menu, class or text is 0xFFFF plus an ordinal (4 bytes), a lone zero (2 bytes) or a
  // terminated string: "OK" takes 6 bytes.
  auto skipName = [&] {
    const WORD first = word(at);
    if (first == 0xFFFF) at += 4;
    else if (first == 0) at += 2;
    else skipString();
  };
  // An extended template opens with version 1 and the signature 0xFFFF; a plain one opens with its
  // style.
  const bool extended = word(0) == 1 && word(2) == 0xFFFF;
  DWORD style;
  std::memcpy(&style, p + (extended ? 12 : 0), sizeof(style));
  const WORD count = word(extended ? 16 : 8);
  at = extended ? 26 : 18;
  skipName();  // menu
  skipName();  // class
  skipString();  // caption
  if (style & DS_SETFONT) {
    // The extended form stores size, weight, italic and charset before the face name, the plain
    // form just the size.
    at += extended ? 6 : 2;
    skipString();
  }
  for (WORD i = 0; i < count; ++i) {
    // Items start on 4-byte boundaries counted from the template's start: 46 becomes 48.
    at = (at + 3) / 4 * 4;
    at += extended ? 24 : 18;
    skipName();  // class
    skipName();  // text
    // The plain count includes its own two bytes, the extended one does not: a count of 6 skips 4
    // more bytes in the first and 6 in the second.
    const WORD extra = word(at);
    at += 2;
    if (extended) at += extra;
    else if (extra > 2) at += extra - 2u;
  }
  return at;
}

}  // namespace

std::optional<PageTemplate> LoadPageTemplate(HPROPSHEETPAGE handle) {
  const PROPSHEETPAGEW& page = handle->Page();
  const BYTE* data = nullptr;
  size_t size = 0;
  if (page.dwFlags & PSP_DLGINDIRECT) {
    data = reinterpret_cast<const BYTE*>(page.pResource);
    if (data) size = TemplateSize(data);
  } else {
    HRSRC resource = FindResourceW(page.hInstance, page.pszTemplate, RT_DIALOG);
    if (resource) {
      data = static_cast<const BYTE*>(LockResource(LoadResource(page.hInstance, resource)));
      size = SizeofResource(page.hInstance, resource);
    }
  }
  // 18 bytes is the plain header, the least a template can have. A resource not found leaves data
  // null and ends here too.
  if (!data || size < 18) return std::nullopt;
  const auto parsed = user::dialogs::ParseDialogTemplate(data, size);
  if (!parsed) return std::nullopt;
  PageTemplate t;
  // The style is patched in this copy, leaving the module's resource or the caller's memory
  // unchanged.
  t.bytes.assign(data, data + size);
  t.cx = parsed->cx;
  t.cy = parsed->cy;
  t.caption = parsed->caption;
  // A page is a control of the sheet: no frame, caption or popup placement of its own.
  const size_t styleAt = parsed->extended ? 12 : 0;
  DWORD style;
  std::memcpy(&style, t.bytes.data() + styleAt, sizeof(style));
  style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                               WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE | WS_DISABLED |
                               DS_MODALFRAME | DS_CENTER | DS_CENTERMOUSE | DS_SETFOREGROUND |
                               DS_SYSMODAL | DS_ABSALIGN);
  // DS_CONTROL makes the dialog behave as part of its parent, so keyboard navigation can enter its
  // controls.
  style |= WS_CHILD | WS_TABSTOP | DS_CONTROL | DS_3DLOOK;
  std::memcpy(t.bytes.data() + styleAt, &style, sizeof(style));
  return t;
}

std::u16string PageTitle(HPROPSHEETPAGE handle, const PageTemplate& t) {
  const PROPSHEETPAGEW& page = handle->Page();
  if (!(page.dwFlags & PSP_USETITLE) || !page.pszTitle) return t.caption;
  if (IS_INTRESOURCE(page.pszTitle)) {
    WCHAR buffer[256];
    const int n = LoadStringW(page.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(
                                                  page.pszTitle)),
                              buffer, 256);
    // A string that cannot be loaded gives an empty title, not the template's caption.
    return std::u16string(buffer, static_cast<size_t>(n > 0 ? n : 0));
  }
  return std::u16string(page.pszTitle);
}

}  // namespace winplat::sheets

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
  if (!page || page->dwSize < PROPSHEETPAGEW_V1_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* handle = new _PSP();
  // Bytes past the record that the caller counted in dwSize come along, as on Windows.
  handle->record.assign(std::max<size_t>(page->dwSize, sizeof(PROPSHEETPAGEW)), 0);
  std::memcpy(handle->record.data(), page, page->dwSize);
  PROPSHEETPAGEW& copy = handle->Page();
  // hActCtx ends at byte 96, so a shorter record holds no whole handle: one of 92 bytes would
  // bring half of it.
  if (copy.dwSize < PROPSHEETPAGEW_V3_SIZE) copy.hActCtx = nullptr;
  if ((copy.dwFlags & PSP_USEFUSIONCONTEXT) && copy.hActCtx &&
      copy.hActCtx != INVALID_HANDLE_VALUE) {
    // The reference lets the caller release its own while the page lives; DestroyPropertySheetPage
    // drops this one.
    handle->actCtx = copy.hActCtx;
    AddRefActCtx(handle->actCtx);
  }
  return handle;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (!page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (page->actCtx) ReleaseActCtx(page->actCtx);
  delete page;
  return TRUE;
}
