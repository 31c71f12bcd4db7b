/*
 * Turns the raw parameter bytes of a printer model into the name, attribute, status and units
 * strings of display rows. ShowItemRows handles ordinary rows and passes each to ShowItemValue,
 * which looks in the option table, then the number table, and last in the special conversions of
 * ShowOtherValue. The card type, clean record and clean period functions lay out their own rows
 * from one block each. All of them write into a cache supplied by the caller. When ParametersValid
 * is false no status value is shown, though most functions still fill in names and attributes.
 */
#include "item_value_show.h"

#include <windows.h>
#include <wide_string.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "item_value_tables.h"

// The position is the ribbon code, so the order must not change. The "Unknow" entries fill codes
// 16 to 23 and keep "YMCS" at 24.
const WCHAR* const RibbonNameTable[kRibbonNameCount] = {
    TEXT("YMCK"),   TEXT("YMCKK"),  TEXT("YMCK-Half"), TEXT("YMCKK-Half"), TEXT("YMCKO"),
    TEXT("YMCKH"),  TEXT("YMCFK"),  TEXT("YMCKI"),     TEXT("YMCKIKI"),    TEXT("YMCKU"),
    TEXT("K-Only"), TEXT("YMCKT"),  TEXT("YMCKOK"),    TEXT("YMCKO-HALF"), TEXT("YMCKO-T"),
    TEXT("YMCKOP"), TEXT("Unknow"), TEXT("Unknow"),    TEXT("Unknow"),     TEXT("Unknow"),
    TEXT("Unknow"), TEXT("Unknow"), TEXT("Unknow"),    TEXT("Unknow"),     TEXT("YMCS"),
    TEXT("YMCSK"),  TEXT("YMCKS"),  TEXT("White"),     TEXT("YMCKSI"),
};

WideString AttributeText(int64_t attribute) {
  // Any attribute other than ReadOnly counts as writable.
  return attribute == ReadOnly ? TEXT("R") : TEXT("R&W");
}

namespace {

constexpr const WCHAR* kConnectText = TEXT("Connect");
constexpr const WCHAR* kDisconnectText = TEXT("Disconnect");
constexpr const WCHAR* kNoModelId = TEXT("**.***.****");
constexpr const WCHAR* kCurrentRecord = TEXT("(current)");

// These row ids are text ids as well and must match the entries of the item text table.
constexpr int32_t kCardTypeRow = 247;
constexpr int32_t kCleanRecordRow = 444;
constexpr int32_t kCleanCountsRow = 447;
constexpr int32_t kMaxPrintCountsRow = 449;
constexpr uint32_t kCleanRecordsKept = 10;

WideString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The formats used here give ASCII only.
WideString Format(const char* format, ...) {
  // Holds 63 characters and the terminator; longer output is cut off.
  char text[64];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return {};
  // vsnprintf returns the length the full text would have had, so a result of 70 must be cut to 63
  // to stay inside the buffer.
  length = std::min<int>(length, sizeof text - 1);
  return WideString(text, text + length);
}

// Reads up to the first zero byte or maxLength, whichever comes first, so a record filled to its
// end needs no terminator.
WideString FromAnsi(const uint8_t* bytes, std::size_t maxLength) {
  std::size_t length = std::find(bytes, bytes + maxLength, 0) - bytes;
  if (length == 0) return {};
  const auto* text = reinterpret_cast<const char*>(bytes);
  // The first call only measures. Because the length is passed explicitly, the count includes no
  // terminator and fits the string exactly.
  int wide = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  if (wide <= 0) return {};
  WideString result(static_cast<std::size_t>(wide), TEXT('\0'));
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), result.data(), wide);
  return result;
}

uint32_t GetU32Le(const uint8_t* bytes) {
  // The top byte is cast before the shift, since a value of 128 or more moved up 24 bits would not
  // fit a signed int.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int32_t ReadNumber(const uint8_t* bytes, int width, bool isSigned) {
  uint32_t value = 0;
  // Goes from the last byte to the first because the lowest byte is stored first.
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
  // Copies the sign bit into the unused upper bytes: 9C FF gives 0xFF9C and then -100. Width 4 is
  // left out, as it needs no extension and a shift by 32 bits is undefined.
  if (isSigned && width < 4 && (value & (1u << (8 * width - 1)))) value |= ~0u << (8 * width);
  return static_cast<int32_t>(value);
}

WideString OptionTextOf(const OptionItem& item, int code) {
  for (const OptionText& option : item.options)
    if (option.code == code) return option.text;
  // A code without an option shows the item's fallback text, or nothing if that is null.
  return item.otherCodes ? item.otherCodes : TEXT("");
}

WideString VersionBytes(const ParameterGroupBlock& block, int first) {
  return Format("%02x.%02x.%02x.%02x", block[first], block[first + 1], block[first + 2],
                block[first + 3]);
}

// Takes the part between the first two semicolons, so "a;b;c" gives "b". With fewer than two
// semicolons the result is empty.
WideString MainVersion(const std::string& text) {
  WideString wide =
      FromAnsi(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::size_t first = wide.find(TEXT(';'));
  if (first == WideString::npos) return {};
  std::size_t second = wide.find(TEXT(';'), first + 1);
  if (second == WideString::npos) return {};
  return wide.substr(first + 1, second - first - 1);
}

// The bytes are stored in reverse, so for first = 5 the order shown is 8, 7, 6, 5.
WideString IpAddress(const ParameterGroupBlock& block, int first) {
  return Format("%d. %d. %d. %d", block[first + 3], block[first + 2], block[first + 1],
                block[first]);
}

// Also reversed, from byte 6 down to byte 1; byte 0 is not part of the address.
WideString MacAddress(const ParameterGroupBlock& block) {
  return Format("%02X-%02X-%02X-%02X-%02X-%02X", block[6], block[5], block[4], block[3],
                block[2], block[1]);
}

// The values that are not in the option and number tables; false for an id with no conversion.
bool ShowOtherValue(const ParameterModel& model, int64_t textId, WideString& status,
                    WideString& units) {
  const ParameterGroupBlock& info = model.Group(0x4900);
  const ParameterGroupBlock& boot = model.Group(0x4902);
  const auto& block4F00 = model.InfoBlock4F00;
  auto connected = [](bool on) { return WideString(on ? kConnectText : kDisconnectText); };
  switch (textId) {
    case 211: {
      // Read as signed, so 0xFF becomes -1 and fails the range test instead of indexing past the
      // table.
      int code = static_cast<int8_t>(model.Group(0x5200)[2]);
      status = code >= 0 && code < static_cast<int>(kRibbonNameCount) ? RibbonNameTable[code]
                                                                      : TEXT("");
      units = TEXT("");
      return true;
    }
    case 356:
    case 358:
    case 360:
    case 362:
      // The even ids 356 to 362 map to bytes 0 to 3; 360, for example, reads byte 2.
      status = connected(block4F00[(textId - 356) / 2] == 1);
      units = TEXT("");
      return true;
    case 535:
      // The value 3 means both laminators, so it counts here and in case 537.
      status = connected(model.LaminatorConfig == 1 || model.LaminatorConfig == 3);
      units = TEXT("");
      return true;
    case 537:
      status = connected(model.LaminatorConfig == 2 || model.LaminatorConfig == 3);
      units = TEXT("");
      return true;
    case 296:
    case 298:
    case 300: {
      int offset = textId == 296 ? 2 : textId == 298 ? 6 : 10;
      // A signed count of hundredths: -125 is shown as "-1.25".
      int count = ReadNumber(&model.Group(0x4D02)[offset], 2, true);
      status = Format("%.2f", count / 100.0);
      units = TEXT("mm");
      return true;
    }
    case 322:
    case 324:
    case 326:
      status = IpAddress(model.Group(0x4500), textId == 322 ? 5 : textId == 324 ? 10 : 15);
      units = TEXT("");
      return true;
    case 328:
      status = MacAddress(model.Group(0x4501));
      units = TEXT("");
      return true;
    case 105:
    case 106:
      status = Format("%d", ReadNumber(&info[textId == 105 ? 1 : 5], 3, false));
      units = TEXT("pic");
      return true;
    case 131:
    case 132:
      status = Format("%d", block4F00[textId == 131 ? 17 : 19]);
      units = TEXT("%");
      return true;
    case 107:
      status = MainVersion(model.MainVersionText);
      units = TEXT("");
      return true;
    case 108:
      status = VersionBytes(info, 12);
      units = TEXT("");
      return true;
    case 110:
      status = Format("%02d.%02d.%02d", info[19], info[18], info[17]);
      units = TEXT("");
      return true;
    case 370:
    case 374:
    case 410:
      status = VersionBytes(boot, textId == 370 ? 4 : textId == 374 ? 12 : 20);
      units = TEXT("");
      return true;
    case 109:
      status = FromAnsi(model.PrinterSerialRecord.data(), model.PrinterSerialRecord.size());
      units = TEXT("");
      return true;
    case 423:
      status = model.ModelIdText
                   ? FromAnsi(reinterpret_cast<const uint8_t*>(model.ModelIdText->data()),
                              model.ModelIdText->size())
                   : kNoModelId;
      units = TEXT("");
      return true;
    case 268:
      status = FromAnsi(model.HeadSerialRecord.data(), model.HeadSerialRecord.size());
      units = TEXT("");
      return true;
    default:
      // Leaves both output strings untouched, and the caller then keeps the entry's old status and
      // units.
      return false;
  }
}

}  // namespace

int ShowItemValue(const ItemShowContext& context, int64_t textId, ItemDisplayEntry& entry) {
  const ParameterModel& model = context.model;
  WideString status;
  WideString units;
  bool known = false;
  // The search does not stop at a match, so a later entry with the same id would win, and a number
  // item would replace an option item.
  for (const OptionItem& item : OptionItems()) {
    if (item.id != textId) continue;
    const uint8_t* bytes = item.source == ValueSource::Group ? model.Group(item.group).data()
                                                             : model.PerformanceRecord.data();
    status = OptionTextOf(item, bytes[item.offset]);
    units = item.units;
    known = true;
  }
  for (const NumberItem& item : NumberItems()) {
    if (item.id != textId) continue;
    const uint8_t* bytes = &model.Group(item.group)[item.offset];
    status = Format("%d", ReadNumber(bytes, item.width, item.isSigned));
    units = item.units;
    known = true;
  }
  if (!known) known = ShowOtherValue(model, textId, status, units);
  // An id without a conversion is not an error: the row keeps its name and attribute, and the loop
  // in ShowItemRows goes on.
  if (!known) return 1;
  // Units stay visible even when the status is blanked.
  entry.status = context.ParametersValid ? std::move(status) : WideString();
  entry.units = std::move(units);
  return 1;
}

int ShowItemRows(const ItemShowContext& context, const ItemRow* rows, std::size_t count,
                 ItemDisplayCache& cache) {
  // A cache of the right size is reused, so entries keep their old contents until they are
  // overwritten.
  if (cache.size() != count) cache.assign(count, ItemDisplayEntry{});
  for (std::size_t i = 0; i < count; ++i) {
    ItemDisplayEntry& entry = cache[i];
    entry.name = context.texts.Text(rows[i].NameTextId);
    entry.attribute = AttributeText(rows[i].Attribute);
    int result = ShowItemValue(context, rows[i].NameTextId, entry);
    if (result != 1) return result;
  }
  return 1;
}

int ShowCardTypeConfig(const ItemShowContext& context, const ItemRow* rows, std::size_t count,
                       ItemDisplayCache& cache) {
  static constexpr const WCHAR* kCardTypeNames[] = {TEXT("PVC"),    TEXT("PET"),    TEXT("PET-G"),
                                                    TEXT("Card 1"), TEXT("Card 2"), TEXT("Card 3")};
  const ParameterGroupBlock& block = context.model.Group(0x4800);
  if (cache.size() != kCardTypeEntries * count)
    cache.assign(kCardTypeEntries * count, ItemDisplayEntry{});
  for (std::size_t e = 0; e < kCardTypeEntries; ++e) {
    for (std::size_t k = 0; k < count; ++k) {
      const ItemRow& row = rows[k];
      // The cache holds one run of count rows per card type: with 3 rows, entry 2 starts at index
      // 6.
      ItemDisplayEntry& entry = cache[e * count + k];
      entry.name = context.texts.Text(row.NameTextId);
      // The first three card types are shown as read-only whatever the row says.
      entry.attribute = e >= 3 && row.Attribute != ReadOnly ? TEXT("R&W") : TEXT("R");
      WideString status;
      switch (row.NameTextId) {
        case kCardTypeRow: {
          // Each card type has four bytes, of which offsets 1 to 3 are read here; entry 2 uses
          // bytes 9, 10 and 11.
          uint8_t code = block[4 * e + 1];
          status = code < std::size(kCardTypeNames) ? WideString(kCardTypeNames[code])
                                                    : Format("%d", code);
          entry.units = TEXT("");
          break;
        }
        case kHeaterSpeedRow:
          status = Format("%d", static_cast<int8_t>(block[4 * e + 2]));
          entry.units = TEXT("mm/sec");
          break;
        case kHeaterOffsetRow:
          status = Format("%d", static_cast<int8_t>(block[4 * e + 3]) + kHeaterOffsetBase);
          // One character by count: GCC 12 takes a one-character literal's assignment, inlined
          // in a large unit, for an overlapping copy (-Wrestrict).
          entry.units.assign(1, TEXT('\u2103'));
          break;
        default:
          // Continues the row loop, skipping the status assignment below.
          continue;
      }
      entry.status = context.ParametersValid ? std::move(status) : WideString();
    }
  }
  return 1;
}

int FillCleanRecordEntries(const ItemShowContext& context, const ItemRow* rows, std::size_t count,
                           uint64_t hiddenGroupMask, ItemDisplayCache& cache) {
  const auto& record = context.model.CleanRecord;
  uint32_t cleanCounts = GetU32Le(&record[16]);
  // Returns 0 with the cache untouched, which tells the caller there are no records to show.
  if (!context.ParametersValid || cleanCounts == 0) return 0;
  uint32_t records = std::min(cleanCounts, kCleanRecordsKept);
  // The records form a ring of ten. After 13 cleanings all ten are shown and the newest is at 12 %
  // 10 = 2; after 3 cleanings it is also at 2, the last of three.
  uint32_t current = (cleanCounts - 1) % kCleanRecordsKept;
  if (cache.size() != records * count) cache.assign(records * count, ItemDisplayEntry{});
  for (uint32_t i = 0; i < records; ++i) {
    for (std::size_t j = 0; j < count; ++j) {
      ItemDisplayEntry& entry = cache[i * count + j];
      // Clears first, so that a hidden row stays as a blank entry in its place and shows nothing
      // from an earlier call.
      entry = ItemDisplayEntry{};
      const ItemRow& row = rows[j];
      if (row.GroupMask & hiddenGroupMask) continue;
      // The row texts are ASCII; their "%d" takes the record number, counted from 0.
      WideString name = context.texts.Text(row.NameTextId);
      std::size_t mark = name.find(TEXT("%d"));
      if (mark != WideString::npos) name.replace(mark, 2, Format("%u", i));
      entry.name = (i == current ? WideString(kCurrentRecord) : TEXT("")) + name;
      entry.attribute = AttributeText(row.Attribute);
      // The counters are four bytes each from byte 32 on, so record 2 is read at byte 40.
      if (row.NameTextId == kCleanRecordRow)
        entry.status = Format("%u", GetU32Le(&record[32 + 4 * i]));
    }
  }
  return 1;
}

int FillCleanPeriodEntries(const ItemShowContext& context, const ItemRow* rows, std::size_t count,
                           uint64_t hiddenGroupMask, ItemDisplayCache& cache) {
  const auto& record = context.model.CleanRecord;
  // Keeps one entry per row even if some are hidden; those left over are blank.
  cache.assign(count, ItemDisplayEntry{});
  std::size_t next = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const ItemRow& row = rows[j];
    if (row.GroupMask & hiddenGroupMask) continue;
    // Unlike in FillCleanRecordEntries, visible rows close up, so the blanks gather at the end. If
    // row 0 of 3 is hidden, rows 1 and 2 land in entries 0 and 1.
    ItemDisplayEntry& entry = cache[next++];
    entry.name = context.texts.Text(row.NameTextId);
    entry.attribute = AttributeText(row.Attribute);
    if (!context.ParametersValid) continue;
    if (row.NameTextId == kCleanCountsRow) entry.status = Format("%u", GetU32Le(&record[16]));
    if (row.NameTextId == kMaxPrintCountsRow) entry.status = Format("%u", GetU32Le(&record[20]));
  }
  return 1;
}
