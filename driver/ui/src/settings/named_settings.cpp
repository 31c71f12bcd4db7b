/*
 * Gives access to fields of the PrivateDevmode by name. A constant table of names, sizes and
 * offsets is copied into the sheet's context first; after that, reading and writing share one
 * routine that checks the request and finds the bytes, and differ only in the direction of the
 * copy. Before the table is built, no name is found.
 */
#include <cstddef>
#include <cstring>

#include <windows.h>

#include "settings_access.h"
#include <strsafe.h>

namespace {

struct SettingRow {
  const char* name;
  size_t size;
  size_t offset;
};

// Size and offset come from the same field, so a row follows the structure when a field changes
// its type or place.
#define V820_SETTING(name, field)                                        \
  SettingRow {                                                           \
    name, sizeof(PrivateDevmode::field), offsetof(PrivateDevmode, field) \
  }

// In the order the pages know them. "Graphic" covers both faces.
constexpr SettingRow kSettingRows[kNamedSettingCount] = {
    V820_SETTING("PaperSize", PaperSize),
    V820_SETTING("Duplex", Duplex),
    V820_SETTING("ColorMode", ColorMode),
    V820_SETTING("Rotate", Rotate),
    V820_SETTING("Unit", Unit),
    {"Graphic", 2 * sizeof(SideSettings), offsetof(PrivateDevmode, FrontSide)},
    V820_SETTING("Ribbon", Ribbon),
    V820_SETTING("ColorPrint", ColorPrint),
    V820_SETTING("BlackPrint", BlackPrint),
    V820_SETTING("TransferPrint", TransferPrint),
    V820_SETTING("UVPrint", UVPrint),
    V820_SETTING("AdjumentmentEdge", AdjumentmentEdge),
    V820_SETTING("ColorQuality", ColorQuality),
    V820_SETTING("BlackQuality", BlackQuality),
    V820_SETTING("CardType", CardType),
    V820_SETTING("Balance", Balance),
    V820_SETTING("UseBack", UseBack),
    V820_SETTING("Password", Password),
    V820_SETTING("Changed", Changed),
    V820_SETTING("RibbonMode", RibbonMode),
    V820_SETTING("RibbonHVal", RibbonHVal),
    V820_SETTING("AutoRbCheck", AutoRbCheck),
    V820_SETTING("IsRbTypeSycn", IsRbTypeSycn),
    V820_SETTING("IsSmEnable", IsSmEnable),
    V820_SETTING("SpcPrnSide", SpcPrnSide),
    V820_SETTING("IsMnlEjectCrd", IsMnlEjectCrd),
};

#undef V820_SETTING

// "Graphic" is copied as one block of two SideSettings starting at FrontSide, so the back side
// must follow without a gap.
static_assert(offsetof(PrivateDevmode, BackSide) ==
              offsetof(PrivateDevmode, FrontSide) + sizeof(SideSettings));

// Names are kept within this many characters, terminator included.
constexpr size_t kStoredNameChars = 30;

// The entry of a name in the context's table, compared exactly; null when there is none.
const NamedSetting* FindSetting(const SheetContext& context, const char* name) {
  if (name == nullptr) return nullptr;
  // Entries that were not filled have no name and are passed over.
  for (const NamedSetting& entry : context.Settings.Entries)
    if (entry.Name[0] != '\0' && std::strcmp(entry.Name, name) == 0) return &entry;
  return nullptr;
}

// The place of a setting in the context's PrivateDevmode, after the checks both directions
// share.
HRESULT LocateSetting(SheetContext* context, const char* name, const void* buffer, DWORD length,
                      BYTE** place) {
  if (context == nullptr) return kNullRecordError;
  if (context->PrivateDm == nullptr) return E_FAIL;
  const NamedSetting* entry = FindSetting(*context, name);
  if (entry == nullptr) return E_INVALIDARG;
  // The length must match exactly; a larger buffer is refused too. This check comes before the one
  // for the buffer, so a wrong length with a null buffer reports the length.
  if (length != static_cast<DWORD>(entry->Size)) return STRSAFE_E_INSUFFICIENT_BUFFER;
  if (buffer == nullptr) return E_POINTER;
  *place = reinterpret_cast<BYTE*>(context->PrivateDm) + entry->Offset;
  return S_OK;
}

}  // namespace

void BuildNamedSettingTable(SheetContext* context) {
  if (context == nullptr) return;
  std::memset(&context->Settings, 0, sizeof(context->Settings));
  for (int i = 0; i < kNamedSettingCount; ++i) {
    NamedSetting& entry = context->Settings.Entries[i];
    const SettingRow& row = kSettingRows[i];
    // A name of 30 or more characters would be cut here, and the exact comparison in FindSetting
    // would then miss it.
    StringCchCopyA(entry.Name, kStoredNameChars, row.name);
    entry.Size = static_cast<INT32>(row.size);
    entry.Offset = static_cast<INT32>(row.offset);
  }
}

HRESULT GetPrivateSetting(SheetContext* context, const char* name, void* destination,
                          DWORD length) {
  BYTE* place = nullptr;
  const HRESULT result = LocateSetting(context, name, destination, length, &place);
  // `place` is set only on success. The bytes are copied as they are, without a check of their
  // values.
  if (SUCCEEDED(result)) std::memcpy(destination, place, length);
  return result;
}

HRESULT SetPrivateSetting(SheetContext* context, const char* name, const void* source,
                          DWORD length) {
  BYTE* place = nullptr;
  const HRESULT result = LocateSetting(context, name, source, length, &place);
  // The caller's bytes replace the whole setting: "Graphic" overwrites the front and the back side
  // together.
  if (SUCCEEDED(result)) std::memcpy(place, source, length);
  return result;
}
