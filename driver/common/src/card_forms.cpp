/*
 * Translates between form names, paper indexes and sizes by reading the spooler's form list and
 * the driver's capabilities afresh on each lookup. A paper index is a form's 1-based position in
 * that list, so FindFormByName and GetFormByIndex are inverses only while the list keeps its
 * order. The functions that change a DEVMODE go through PutPublicForm, which keeps name, index and
 * size together. Form records are in micrometres, while DEVMODE sizes and extents are in 0.1 mm.
 */
#include "card_forms.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "card_forms_internal.h"
#include <wide_string.h>

namespace {

// A card of 54 x 85.6 mm, printable to its edges; FindFormByName hands it out when it has no name
// or no printer to look in.
constexpr FormRecord kFallbackCard = {.FormFlags = FORM_USER,
                                      .FormName = {},
                                      .Width = 54000,
                                      .Length = 85600,
                                      .Left = 0,
                                      .Top = 0,
                                      .Right = 54000,
                                      .Bottom = 85600};

// The spooler's form list (level 1); nullopt when it is empty or cannot be read.
struct FormList {
  // The records at the start of the block point to names stored further on in it. Moving the
  // vector keeps those pointers valid; a copy would still point into the old block.
  std::vector<BYTE> buffer;
  DWORD count = 0;
  const FORM_INFO_1W* Forms() const { return reinterpret_cast<const FORM_INFO_1W*>(buffer.data()); }
};

std::optional<FormList> ReadForms(HANDLE printer) {
  DWORD needed = 0;
  FormList list;
  // This call is expected to fail for lack of room; only the size it leaves in `needed` matters.
  EnumFormsW(printer, 1, nullptr, 0, &needed, &list.count);
  if (needed == 0) return std::nullopt;
  list.buffer.resize(needed);
  if (!EnumFormsW(printer, 1, list.buffer.data(), needed, &needed, &list.count))
    return std::nullopt;
  return list;
}

std::optional<WideString> ReadPrinterName(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return std::nullopt;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (!info->pPrinterName) return std::nullopt;
  return WideString(info->pPrinterName);
}

// A name that fills its whole slot has no terminator, so the search for one stops at the slot's
// end.
WideStringView NameWithin(const WCHAR* name, size_t chars) {
  return WideStringView(name, wcsnlen(name, chars));
}

}  // namespace

bool IsUsablePrinter(HANDLE printer) {
  return printer != nullptr && printer != INVALID_HANDLE_VALUE;
}

std::optional<std::vector<WideString>> ReadDriverPaperNames(HANDLE printer) {
  if (!IsUsablePrinter(printer)) return std::nullopt;
  const std::optional<WideString> device = ReadPrinterName(printer);
  if (!device) return std::nullopt;
  const int count = DeviceCapabilitiesW(device->c_str(), nullptr, DC_PAPERNAMES, nullptr, nullptr);
  if (count <= 0) return std::nullopt;
  std::vector<WCHAR> slots(static_cast<size_t>(count) * kPaperNameChars);
  const int read =
      DeviceCapabilitiesW(device->c_str(), nullptr, DC_PAPERNAMES, slots.data(), nullptr);
  if (read < 0) return std::nullopt;
  std::vector<WideString> names;
  // The bound by `count` keeps the loop inside `slots` should the second call report more names
  // than the first.
  for (int i = 0; i < read && i < count; ++i)
    names.emplace_back(
        NameWithin(slots.data() + static_cast<size_t>(i) * kPaperNameChars, kPaperNameChars));
  return names;
}

// Clears the whole field first so that nothing of a longer earlier name stays behind the
// terminator; the name is cut to CCHFORMNAME - 1 characters.
void PutFormName(DEVMODEW& dm, const WCHAR* name) {
  std::memset(dm.dmFormName, 0, sizeof(dm.dmFormName));
  lstrcpynW(dm.dmFormName, name, CCHFORMNAME);
}

void PutPublicForm(HANDLE printer, DEVMODEW& dm, const WCHAR* name) {
  PutFormName(dm, name);
  FormRecord form = {};
  if (IsUsablePrinter(printer))
    dm.dmPaperSize = FindFormByName(printer, dm.dmFormName, lstrlenW(dm.dmFormName), &form);
  // Micrometres to 0.1 mm: the fallback card's 54000 x 85600 becomes 540 x 856. An unknown form
  // leaves `form` zeroed, and the paper size is then DMPAPER_USER.
  dm.dmPaperWidth = static_cast<SHORT>(form.Width / 100);
  dm.dmPaperLength = static_cast<SHORT>(form.Length / 100);
}

// Compares the whole name, case included, and returns the first match. Without a name or printer,
// `form` receives the fallback card; when the list cannot be read or lacks the name, `form` stays
// untouched, so callers must initialize it.
SHORT FindFormByName(HANDLE printer, const WCHAR* name, int nameLength, FormRecord* form) {
  if (name == nullptr || !IsUsablePrinter(printer)) {
    if (form) *form = kFallbackCard;
    return DMPAPER_USER;
  }
  const std::optional<FormList> list = ReadForms(printer);
  if (!list || nameLength < 0) return DMPAPER_USER;
  const WideStringView wanted(name, static_cast<size_t>(nameLength));
  for (DWORD i = 0; i < list->count; ++i) {
    const FORM_INFO_1W& f = list->Forms()[i];
    if (f.pName == nullptr || wanted != f.pName) continue;
    if (form) {
      *form = {.FormFlags = f.Flags,
               .FormName = {},
               .Width = f.Size.cx,
               .Length = f.Size.cy,
               .Left = f.ImageableArea.left,
               .Top = f.ImageableArea.top,
               .Right = f.ImageableArea.right,
               .Bottom = f.ImageableArea.bottom};
      lstrcpynW(form->FormName, f.pName, static_cast<int>(std::size(form->FormName)));
    }
    // The first form has index 1, because GetFormByIndex takes 0 for a user-defined size.
    return static_cast<SHORT>(i + 1);
  }
  return DMPAPER_USER;
}

// `name` must have room for kFormNameBufferChars characters. For a user-defined size only the name
// is written and `form` keeps its contents.
int GetFormByIndex(HANDLE printer, WCHAR* name, SHORT paperIndex, FORM_INFO_1W* form) {
  if (name == nullptr || !IsUsablePrinter(printer)) return 0;
  if (paperIndex == 0 || paperIndex == DMPAPER_USER) {
    lstrcpynW(name, kUserDefinedFormName, kFormNameBufferChars);
    return 1;
  }
  // A paper index comes from a DEVMODE: below 1 it names no form.
  if (paperIndex < 1) return 0;
  const std::optional<FormList> list = ReadForms(printer);
  if (!list || list->count < static_cast<DWORD>(paperIndex)) return 0;
  const FORM_INFO_1W& f = list->Forms()[paperIndex - 1];
  lstrcpynW(name, f.pName ? f.pName : TEXT(""), kFormNameBufferChars);
  if (form == nullptr) return 0;
  *form = f;
  // The list's own name dies with the list.
  form->pName = name;
  return 1;
}

// Looks up the name behind dmPaperSize and compares it with the driver's paper names; a form the
// driver does not offer is replaced by the fallback form. The result is 1 whether or not it was
// replaced, and 0, with the record unchanged, when the check could not be made.
int EnsureDriverPaper(HANDLE printer, DEVMODEW* dm) {
  if (dm == nullptr) return 0;
  WCHAR formName[kFormNameBufferChars] = {};
  FORM_INFO_1W form = {};
  if (!GetFormByIndex(printer, formName, dm->dmPaperSize, &form)) return 0;
  const std::optional<std::vector<WideString>> papers = ReadDriverPaperNames(printer);
  if (!papers) return 0;
  for (const WideString& paper : *papers)
    if (paper == formName) return 1;
  PutPublicForm(printer, *dm, kFallbackFormName);
  return 1;
}

// The result is 1 even for a name the spooler does not know; the record then holds that name with
// DMPAPER_USER and a size of 0 x 0.
int SetPublicFormByName(HANDLE printer, const WCHAR* name, DEVMODEW** dm) {
  if (!IsUsablePrinter(printer) || name == nullptr || dm == nullptr || *dm == nullptr) return 0;
  PutPublicForm(printer, **dm, name);
  return 1;
}

// Each extent packs the width in its low word and the length in its high word. One output may be
// written although the result is 0, since success needs both.
int GetPaperExtents(HANDLE printer, DWORD* largest, DWORD* smallest) {
  if (!IsUsablePrinter(printer)) return 0;
  const std::optional<WideString> device = ReadPrinterName(printer);
  if (!device) return 0;
  const struct {
    WORD capability;
    DWORD* out;
  } queries[] = {{DC_MAXEXTENT, largest}, {DC_MINEXTENT, smallest}};
  int stored = 0;
  for (const auto& query : queries) {
    const int extent =
        DeviceCapabilitiesW(device->c_str(), nullptr, query.capability, nullptr, nullptr);
    if (extent == -1 || extent == 0 || query.out == nullptr) continue;
    *query.out = static_cast<DWORD>(extent);
    ++stored;
  }
  return stored == 2 ? 1 : 0;
}

int IsCardSizeWithinExtents(const FormRecord* form, HANDLE printer) {
  DWORD largest = 0;
  DWORD smallest = 0;
  if (form == nullptr || !GetPaperExtents(printer, &largest, &smallest)) return 0;
  // Extents are in 0.1 mm, the form in micrometres.
  const auto within = [](LONG value, WORD low, WORD high) {
    // Both limits are inclusive: a smallest width of 540 admits a form from 54000 up. Widening to
    // LONG before the multiplication keeps even 65535 * 100 in range.
    return value >= LONG{low} * 100 && value <= LONG{high} * 100;
  };
  return within(form->Width, LOWORD(smallest), LOWORD(largest)) &&
                 within(form->Length, HIWORD(smallest), HIWORD(largest))
             ? 1
             : 0;
}
