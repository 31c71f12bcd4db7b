/*
 * Reads and writes fields of the public DEVMODE by their DM_ bit, driven by one table. Each row
 * gives a field's place and width, how it may be read, with range and fallback, and how it may be
 * written. The getter and the setter find the row, move the value through Load and Store as a
 * 64-bit number, and branch on the row's rule. The paper look-up at the end stands apart: it goes
 * from a paper number over the form's name to a place in the driver's list.
 */
#include <cstddef>
#include <cstring>
#include <optional>

#include "card_forms.h"
#include "settings_access.h"
#include <wide_string.h>

namespace {

enum class Width { Short, Long };

// How a field is read: as stored, put right when outside low..high, or not at all.
enum class Read { Stored, Repaired, No };

// How a field is written: the value as given, the form name's text, the driver's media
// number, marking the form fields in dmFields, or not at all.
enum class Write { Value, FormName, MediaType, MarkFormFields, No };

struct PublicField {
  DWORD bit;
  size_t offset;
  Width width;
  Read read;
  // The range and the fallback count only for Read::Repaired; other rows carry zeros.
  LONG low;
  LONG high;
  LONG fallback;
  Write write;
};

#define V820_FIELD(bit, member, width, read, low, high, fallback, write)     \
  PublicField {                                                              \
    bit, offsetof(DEVMODEW, member), width, read, low, high, fallback, write \
  }

// Reading and writing are separate rights: dmColor can be read but not set, dmPrintQuality set but
// not read.
constexpr PublicField kPublicFields[] = {
    V820_FIELD(DM_ORIENTATION, dmOrientation, Width::Short, Read::Repaired, 1, 2, 2, Write::Value),
    V820_FIELD(DM_PAPERSIZE, dmPaperSize, Width::Short, Read::Stored, 0, 0, 0, Write::Value),
    V820_FIELD(DM_PAPERLENGTH, dmPaperLength, Width::Short, Read::Stored, 0, 0, 0, Write::Value),
    V820_FIELD(DM_PAPERWIDTH, dmPaperWidth, Width::Short, Read::Stored, 0, 0, 0, Write::Value),
    V820_FIELD(DM_SCALE, dmScale, Width::Short, Read::Repaired, 25, 400, 100, Write::Value),
    V820_FIELD(DM_COPIES, dmCopies, Width::Short, Read::Repaired, 1, 999, 1, Write::Value),
    V820_FIELD(DM_DEFAULTSOURCE, dmDefaultSource, Width::Short, Read::Stored, 0, 0, 0,
               Write::Value),
    V820_FIELD(DM_PRINTQUALITY, dmPrintQuality, Width::Short, Read::No, 0, 0, 0, Write::Value),
    V820_FIELD(DM_COLOR, dmColor, Width::Short, Read::Stored, 0, 0, 0, Write::No),
    V820_FIELD(DM_DUPLEX, dmDuplex, Width::Short, Read::Repaired, 1, 3, 1, Write::Value),
    V820_FIELD(DM_YRESOLUTION, dmYResolution, Width::Short, Read::No, 0, 0, 0, Write::Value),
    V820_FIELD(DM_TTOPTION, dmTTOption, Width::Short, Read::No, 0, 0, 0, Write::Value),
    V820_FIELD(DM_COLLATE, dmCollate, Width::Short, Read::No, 0, 0, 0, Write::Value),
    V820_FIELD(DM_FORMNAME, dmFormName, Width::Short, Read::No, 0, 0, 0, Write::FormName),
    V820_FIELD(DM_ICMMETHOD, dmICMMethod, Width::Long, Read::Repaired, 1, 3, 3, Write::Value),
    V820_FIELD(DM_MEDIATYPE, dmMediaType, Width::Long, Read::No, 0, 0, 0, Write::MediaType),
    V820_FIELD(kMarkFormFields, dmFields, Width::Long, Read::No, 0, 0, 0, Write::MarkFormFields),
};

#undef V820_FIELD

const PublicField* FindField(DWORD bit) {
  for (const PublicField& field : kPublicFields)
    if (field.bit == bit) return &field;
  return nullptr;
}

BYTE* FieldAt(DEVMODEW& dm, const PublicField& field) {
  return reinterpret_cast<BYTE*>(&dm) + field.offset;
}

// The value at bytes widened: a SHORT keeps its sign, a DWORD stays unsigned.
LONGLONG Load(const void* bytes, Width width) {
  switch (width) {
    case Width::Short: {
      // Copied rather than dereferenced, so the caller's pointer needs no alignment.
      SHORT value;
      std::memcpy(&value, bytes, sizeof(value));
      return value;
    }
    case Width::Long: {
      DWORD value;
      std::memcpy(&value, bytes, sizeof(value));
      return value;
    }
  }
  return 0;
}

void Store(void* bytes, Width width, LONGLONG value) {
  switch (width) {
    case Width::Short: {
      const auto narrow = static_cast<SHORT>(value);
      std::memcpy(bytes, &narrow, sizeof(narrow));
      return;
    }
    case Width::Long: {
      const auto narrow = static_cast<DWORD>(value);
      std::memcpy(bytes, &narrow, sizeof(narrow));
      return;
    }
  }
}

}  // namespace

HRESULT GetPublicDevmodeField(SheetContext* context, DWORD bit, void* value) {
  if (context == nullptr || context->PublicDm == nullptr || value == nullptr) return E_POINTER;
  const PublicField* field = FindField(bit);
  // An unknown bit counts as success and leaves *value alone, as an unreadable field does; the
  // setter answers E_FAIL for it.
  if (field == nullptr) return S_OK;
  BYTE* member = FieldAt(*context->PublicDm, *field);
  LONGLONG stored = Load(member, field->width);
  switch (field->read) {
    case Read::No:
      return S_OK;
    case Read::Repaired:
      // The repair changes the record as well as the answer: a dmScale of 500 lies outside
      // 25..400, so 100 is stored and returned. A negative SHORT falls below the range, while a
      // DWORD with its top bit set lies above it.
      if (stored < field->low || stored > field->high) {
        stored = field->fallback;
        Store(member, field->width, stored);
      }
      break;
    case Read::Stored:
      break;
  }
  Store(value, field->width, stored);
  return S_OK;
}

HRESULT SetPublicDevmodeField(SheetContext* context, DWORD bit, const void* value) {
  if (context == nullptr || context->PublicDm == nullptr) return E_POINTER;
  const PublicField* field = FindField(bit);
  if (field == nullptr || field->write == Write::No) return E_FAIL;
  // Marking the form fields needs no value, so null is accepted for that alone.
  if (value == nullptr && field->write != Write::MarkFormFields) return E_POINTER;
  DEVMODEW& dm = *context->PublicDm;
  ScopedLock lock(context->Lock);
  switch (field->write) {
    case Write::Value:
      // The value is stored as given, without the range check; a later read puts it right where
      // the row says so.
      Store(FieldAt(dm, *field), field->width, Load(value, field->width));
      break;
    case Write::FormName:
      PutFormName(dm, static_cast<const WCHAR*>(value));
      break;
    case Write::MediaType:
      // The caller passes a SHORT although the member is a DWORD. Driver media numbers start at
      // DMMEDIA_USER (256), so 3 becomes 259.
      dm.dmMediaType = static_cast<DWORD>(Load(value, Width::Short) + DMMEDIA_USER);
      break;
    case Write::MarkFormFields:
      dm.dmFields |= DM_FORMNAME | DM_PAPERLENGTH | DM_PAPERWIDTH;
      break;
    case Write::No:
      break;
  }
  return S_OK;
}

SHORT FindPaperIndex(SheetContext* context, SHORT paperIndex) {
  if (context == nullptr) return -1;
  const std::optional<std::vector<WideString>> papers = ReadDriverPaperNames(context->Printer);
  if (!papers) return -1;
  WCHAR formName[kFormNameBufferChars] = {};
  FORM_INFO_1W form = {};
  // The number is turned into a form name because the place in the driver's list need not equal
  // it. If that name is the third in the list, the result is 2; a missing list, form or match
  // gives -1.
  if (!GetFormByIndex(context->Printer, formName, paperIndex, &form)) return -1;
  for (size_t i = 0; i < papers->size(); ++i)
    if ((*papers)[i] == formName) return static_cast<SHORT>(i);
  return -1;
}
