// The spooler's forms as card sizes: finding a form by name or paper index, keeping the public
// DEVMODE on a paper the printer driver offers, and the driver's limits of a card size.
#pragma once

#include <windows.h>
#include <winspool.h>
#include <wide_string.h>

#include <cstddef>
#include <optional>
#include <vector>

// The form a public DEVMODE falls back to when the printer driver does not offer its paper.
inline constexpr const WCHAR* kFallbackFormName = TEXT("CR80-Extra(56.0 x 89.4 mm)");
// The name of a custom size (paper index 0 or DMPAPER_USER).
inline constexpr const WCHAR* kUserDefinedFormName = TEXT("User Defined");
// Each of the printer driver's paper names fills a slot of this many characters.
inline constexpr int kPaperNameChars = 64;
// Name buffers of GetFormByIndex.
inline constexpr int kFormNameBufferChars = 64;

#pragma pack(push, 1)

// A spooler form, lengths in micrometres as FORM_INFO_1 gives them.
struct FormRecord {
  DWORD FormFlags;     // 0  FORM_USER, FORM_BUILTIN or FORM_PRINTER
  WCHAR FormName[32];  // 4  at most 31 characters
  LONG Width;          // 68
  LONG Length;         // 72
  LONG Left;           // 76 imageable area, from the top-left corner
  LONG Top;            // 80
  LONG Right;          // 84
  LONG Bottom;         // 88
};
static_assert(offsetof(FormRecord, FormFlags) == 0);
static_assert(offsetof(FormRecord, FormName) == 4);
static_assert(offsetof(FormRecord, Width) == 68);
static_assert(offsetof(FormRecord, Length) == 72);
static_assert(offsetof(FormRecord, Left) == 76);
static_assert(offsetof(FormRecord, Top) == 80);
static_assert(offsetof(FormRecord, Right) == 84);
static_assert(offsetof(FormRecord, Bottom) == 88);
static_assert(sizeof(FormRecord) == 92);

#pragma pack(pop)

// The 1-based position of the form whose name is exactly the first nameLength characters of
// name, with the form copied to form (when given); DMPAPER_USER when there is none, form then
// untouched. Without a name or a usable printer handle form gets the 54.0 x 85.6 mm card.
SHORT FindFormByName(HANDLE printer, const WCHAR* name, int nameLength, FormRecord* form);

// The name (into kFormNameBufferChars characters) and the form at a 1-based paper index;
// form->pName then points at name. Paper index 0 or DMPAPER_USER names kUserDefinedFormName
// and leaves form untouched. 0 for an index that is below 1 or past the list, without a usable
// printer handle or name buffer, and without form (the name is still copied then).
int GetFormByIndex(HANDLE printer, WCHAR* name, SHORT paperIndex, FORM_INFO_1W* form);

// Keeps dm on its paper when the printer driver lists that paper's name, else moves it to
// kFallbackFormName. 0 when the form, the printer or its paper list cannot be read.
int EnsureDriverPaper(HANDLE printer, DEVMODEW* dm);

// Puts the form name (cut to 31 characters) into **dm with its paper index and size. 0 for a
// printer handle that is not usable or a missing name or record.
int SetPublicFormByName(HANDLE printer, const WCHAR* name, DEVMODEW** dm);

// The printer driver's paper names, each read within its kPaperNameChars characters. Empty
// when the driver answers a second time with none; nullopt when the printer cannot be read or
// its driver lists no paper.
std::optional<std::vector<WideString>> ReadDriverPaperNames(HANDLE printer);

// Puts name, cut to 31 characters, into the cleared dmFormName.
void PutFormName(DEVMODEW& dm, const WCHAR* name);

// The printer driver's largest and smallest paper (width low word, length high word, 0.1 mm).
// 1 only when both were read; an out is written only with a value it read.
int GetPaperExtents(HANDLE printer, DWORD* largest, DWORD* smallest);

// 1 when the form's width and length lie within the printer driver's paper extents.
int IsCardSizeWithinExtents(const FormRecord* form, HANDLE printer);
