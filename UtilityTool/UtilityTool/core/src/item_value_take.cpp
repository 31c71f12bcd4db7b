/*
 * Turns the texts of a list's status column back into the bytes of the parameter model.
 * TakeItemRows pairs each visible row with its line and hands it to TakeItemValue, which tries
 * options, then whole numbers, then millimetres, then the few rows with a format of their own;
 * TakeCardTypeConfig does the same for the card-type grid. A return of 1 means the walk may go on,
 * even if nothing was stored, and 0 means it stops. Values are stored as the walk proceeds, so
 * rows taken before a refusal keep their new bytes.
 */
#include "item_value_take.h"

#include <windows.h>
#include <wide_string.h>

#include <afxcmn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "item_value_show.h"
#include "item_value_take_tables.h"
#include "item_value_tables.h"

namespace {

constexpr int32_t kBmpResolutionRow = 419;
constexpr int32_t kRibbonType = 211;
constexpr int32_t kIpAddress = 322, kGateway = 324, kSubnetMask = 326, kMacAddress = 328;
constexpr int32_t kHeadSerial = 268;
// Entries 0 to 2 of the card-type group are skipped by TakeCardTypeConfig; only 3, 4 and 5 are
// written.
constexpr std::size_t kFirstEditableEntry = 3;
constexpr std::size_t kHeadSerialLimit = 17;

bool IsBlank(WCHAR c) { return c == TEXT(' ') || (c >= TEXT('\t') && c <= TEXT('\r')); }

// Letters run on past F, so G gives 16, and 99 stands for no digit. Both are at or above every
// base used here, so a single comparison with the base ends a number.
int DigitValue(WCHAR c) {
  if (c >= TEXT('0') && c <= TEXT('9')) return c - TEXT('0');
  if (c >= TEXT('a') && c <= TEXT('z')) return c - TEXT('a') + 10;
  if (c >= TEXT('A') && c <= TEXT('Z')) return c - TEXT('A') + 10;
  return 99;
}

// Lowest byte first: 300 in two bytes becomes 2C 01, and -5 in one byte becomes FB. Higher bytes
// are dropped silently, so the range has to be checked before the call.
void StoreLe(uint8_t* bytes, int width, uint32_t value) {
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Plain substitution of the first %s, not printf formatting, so a percent sign inside the name is
// harmless.
WideString Replace(const WCHAR* pattern, const WideString& name) {
  WideString text = pattern;
  std::size_t mark = text.find(TEXT("%s"));
  if (mark != WideString::npos) text.replace(mark, 2, name);
  return text;
}

WideString NameOf(const ItemTakeContext& context, int64_t textId) {
  return context.texts.Text(textId);
}

// The refuse callback may be unset. The result is 0 either way, so callers can return it directly
// to stop the walk.
int RefuseRange(const ItemTakeContext& context, int64_t textId) {
  if (context.refuse) context.refuse(OutOfRangeMessage(NameOf(context, textId)));
  return 0;
}

int RefuseFormat(const ItemTakeContext& context, int64_t textId) {
  if (context.refuse) context.refuse(InvalidFormatMessage(NameOf(context, textId)));
  return 0;
}

// The first option equal to the text, whole and case-sensitive; -1 when none is.
int CodeOfText(std::span<const OptionText> options, const WideString& text) {
  for (const OptionText& option : options)
    if (text == option.text) return option.code;
  // Works as a marker because the codes in the lists are zero or more.
  return -1;
}

int TakeOption(const ItemTakeContext& context, const OptionItem& item,
               const WideString& text) {
  static constexpr OptionText kBmpTakeBack[] = {{TEXT("600*600"), 0}, {TEXT("300*600"), 1}};
  const int code = CodeOfText(
      item.id == kBmpResolutionRow ? std::span<const OptionText>(kBmpTakeBack) : item.options,
      text);
  if (code < 0) return 1;  // no option matched: the value stays
  uint8_t* bytes = item.source == ValueSource::Group ? context.model.Group(item.group).data()
                                                     : context.model.PerformanceRecord.data();
  bytes[item.offset] = static_cast<uint8_t>(code);
  return 1;
}

int TakeRibbonType(const ItemTakeContext& context, const WideString& text) {
  // Several codes share "Unknow": the highest equal name wins.
  for (int code = static_cast<int>(kRibbonNameCount) - 1; code >= 0; --code) {
    if (text == RibbonNameTable[code]) {
      context.model.Group(0x5200)[2] = static_cast<uint8_t>(code);
      return 1;
    }
  }
  // An unknown name is not refused; the stored code stays as it was.
  return 1;
}

int TakeAddress(const ItemTakeContext& context, int64_t textId, const WideString& text) {
  ParameterGroupBlock& block = context.model.Group(0x4500);
  const int first = textId == kIpAddress ? 5 : textId == kGateway ? 10 : 15;
  uint8_t a, b, c, d;
  if (!ParseDottedAddress(text, a, b, c, d)) return RefuseFormat(context, textId);
  block[first + 3] = a;
  block[first + 2] = b;
  block[first + 1] = c;
  block[first] = d;
  return 1;
}

int TakeMacAddress(const ItemTakeContext& context, const WideString& text) {
  uint8_t b[6];
  if (!ParseMacAddress(text, b[0], b[1], b[2], b[3], b[4], b[5]))
    return RefuseFormat(context, kMacAddress);
  ParameterGroupBlock& block = context.model.Group(0x4501);
  // Also reversed, and starting at byte 1: the first pair typed lands in byte 6, the last in byte
  // 1.
  for (int i = 0; i < 6; ++i) block[6 - i] = b[i];
  return 1;
}

int TakeHeadSerial(const ItemTakeContext& context, const WideString& text) {
  std::string bytes;
  // WideCharToMultiByte fails on a zero length, so empty text skips it and goes on to clear the
  // field.
  if (!text.empty()) {
    // This first call only measures. Passing the length explicitly keeps a terminator out of the
    // count.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    if (size <= 0) return RefuseRange(context, kHeadSerial);
    bytes.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        bytes.data(), size, nullptr, nullptr);
  }
  // The limit is the field's: its 17 bytes, not the characters typed.
  if (bytes.size() > kHeadSerialLimit) return RefuseRange(context, kHeadSerial);
  auto& field = context.model.HeadSerialRecord;
  // The stored serial ends at the first zero byte, or at the end of the field when it is full.
  const std::size_t current =
      static_cast<std::size_t>(std::find(field.begin(), field.end(), 0) - field.begin());
  if (bytes.size() == current && std::equal(bytes.begin(), bytes.end(), field.begin())) {
    context.model.HeadSerialEdited = false;
    return 1;
  }
  // Clearing first keeps the tail of a longer old serial from surviving behind a shorter new one.
  field.fill(0);
  std::copy(bytes.begin(), bytes.end(), field.begin());
  context.model.HeadSerialEdited = true;
  return 1;
}

}  // namespace

WideString OutOfRangeMessage(const WideString& itemName) {
  return Replace(TEXT("Param \"%s\" out of the range. Input again please!"), itemName);
}

WideString InvalidFormatMessage(const WideString& itemName) {
  return Replace(TEXT("Param \"%s\" : invalid input value or wrong format. Input again please!"),
                 itemName);
}

// Reads like strtol with base 0: leading blanks, a sign, then decimal, octal after 0, or
// hexadecimal after 0x. So 012 gives 10, 0x1F gives 31, 5abc gives 5, and text without digits
// gives 0.
int32_t ReadTypedInteger(const WideString& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == TEXT('+') || text[i] == TEXT('-')))
    negative = text[i++] == TEXT('-');
  int base = 10;
  if (i < text.size() && text[i] == TEXT('0')) {
    base = 8;
    // The prefix counts only with a hexadecimal digit behind it; a bare 0x reads as the octal 0
    // and stops at the x.
    if (i + 2 < text.size() && (text[i + 1] == TEXT('x') || text[i + 1] == TEXT('X')) &&
        DigitValue(text[i + 2]) < 16) {
      base = 16;
      i += 2;
    }
  }
  // The magnitude saturates just past the limit of the sign.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= base) break;
    // The value never exceeds 2^31 before this step, so 64 bits hold the product even for base 16.
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > limit) {
      overflow = true;
      value = limit;
    }
  }
  if (overflow) return negative ? INT32_MIN : INT32_MAX;
  // The negation goes through 64 bits because a magnitude of 2^31, from -2147483648, does not fit
  // in int32_t.
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                  : static_cast<int32_t>(value);
}

double ReadTypedDecimal(const WideString& text) {
  // The characters a number can hold are ASCII; the first other one ends it.
  std::string ascii;
  for (WCHAR c : text) {
    if (c == 0 || c > 0x7F) break;
    ascii.push_back(static_cast<char>(c));
  }
  // Yields 0.0 when no number starts the text, and ignores what follows one: 12.5mm gives 12.5.
  return std::strtod(ascii.c_str(), nullptr);
}

int ParseDottedAddress(const WideString& text, uint8_t& a, uint8_t& b, uint8_t& c,
                       uint8_t& d) {
  int32_t parts[4];
  std::size_t position = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = text.find(TEXT('.'), position);
    if (dot == WideString::npos) return 0;
    parts[i] = ReadTypedInteger(text.substr(position, dot - position));
    if (parts[i] < 0 || parts[i] > 255) return 0;
    position = dot + 1;
  }
  parts[3] = ReadTypedInteger(text.substr(position));
  if (parts[3] < 0 || parts[3] > 255) return 0;
  // The outputs are set only once all four parts have passed, so a failure leaves them untouched.
  a = static_cast<uint8_t>(parts[0]);
  b = static_cast<uint8_t>(parts[1]);
  c = static_cast<uint8_t>(parts[2]);
  d = static_cast<uint8_t>(parts[3]);
  return 1;
}

namespace {

// The first two characters of a part as hexadecimal digits; other characters and positions
// past the end leave the value as it is.
uint8_t HexPair(const WideString& part) {
  unsigned value = 0;
  for (std::size_t i = 0; i < 2 && i < part.size(); ++i) {
    // Other characters are skipped but use up a position: G5 gives 5, A gives 10, and an empty
    // part gives 0.
    const int digit = DigitValue(part[i]);
    if (digit < 16) value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<uint8_t>(value);
}

}  // namespace

int ParseMacAddress(const WideString& text, uint8_t& b1, uint8_t& b2, uint8_t& b3,
                    uint8_t& b4, uint8_t& b5, uint8_t& b6) {
  uint8_t values[6];
  std::size_t position = 0;
  for (int i = 0; i < 5; ++i) {
    const std::size_t dash = text.find(TEXT('-'), position);
    if (dash == WideString::npos || dash - position > 2) return 0;
    values[i] = HexPair(text.substr(position, dash - position));
    position = dash + 1;
  }
  values[5] = HexPair(text.substr(position));
  // A last byte of zero is refused, which also catches a text that ends right after the fifth
  // dash.
  if (values[5] == 0) return 0;
  b1 = values[0];
  b2 = values[1];
  b3 = values[2];
  b4 = values[3];
  b5 = values[4];
  b6 = values[5];
  return 1;
}

int TakeItemValue(const ItemTakeContext& context, int64_t textId, std::size_t line,
                  int64_t attribute) {
  const WideString empty;
  const WideString& text =
      line < context.statusTexts.size() ? context.statusTexts[line] : empty;
  for (const OptionItem& item : OptionItems())
    if (item.id == textId) return TakeOption(context, item, text);
  if (const TakeNumber* item = FindTakeNumber(textId)) {
    const int32_t value = ReadTypedInteger(text);
    // Blank text reads as 0, so it passes only where the item accepts 0.
    if (!AcceptsNumber(*item, value)) return RefuseRange(context, textId);
    StoreLe(&context.model.Group(item->group)[item->offset], item->width,
            static_cast<uint32_t>(value));
    if (item->mirrorGroup)
      StoreLe(&context.model.Group(item->mirrorGroup)[item->mirrorOffset], item->width,
              static_cast<uint32_t>(value));
    return 1;
  }
  if (const TakeMillimetres* item = FindTakeMillimetres(textId)) {
    const double value = ReadTypedDecimal(text);
    // Written as a negated test so that a NaN, which strtod can return, is refused too.
    if (!(value >= item->low && value <= item->high)) return RefuseRange(context, textId);
    // Rounding matters: 0.29 * 100.0 comes out just below 29, and truncation would store 28.
    const long count = std::lround(value * 100.0);
    StoreLe(&context.model.Group(0x4D02)[item->offset], 2, static_cast<uint32_t>(count));
    return 1;
  }
  switch (textId) {
    case kRibbonType:
      return TakeRibbonType(context, text);
    case kIpAddress:
    case kGateway:
    case kSubnetMask:
      return TakeAddress(context, textId, text);
    case kMacAddress:
      return attribute == ReadOnly ? 1 : TakeMacAddress(context, text);
    case kHeadSerial:
      return TakeHeadSerial(context, text);
    default:
      return 1;  // shown only, or no conversion
  }
}

int TakeItemRows(const ItemTakeContext& context, const ItemRow* rows, std::size_t count,
                 uint64_t hiddenGroupMask, bool hasCache) {
  if (!hasCache) return 0;
  std::size_t line = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ItemRow& row = rows[i];
    // A hidden row has no line in the list, so line must not advance. A read-only row has one and
    // still counts it.
    if (row.GroupMask & hiddenGroupMask) continue;
    if (line >= context.statusTexts.size()) return 0;
    if (row.Attribute != ReadOnly &&
        TakeItemValue(context, row.NameTextId, line, row.Attribute) == 0)
      return 0;
    ++line;
  }
  return 1;
}

int TakeCardTypeConfig(const ItemTakeContext& context, const ItemRow* rows, std::size_t count,
                       bool hasCache) {
  // The exact size check keeps the index e * count + k below within the texts. They run entry by
  // entry: with four rows, row 1 of entry 3 is text 13.
  if (!hasCache || context.statusTexts.size() != kCardTypeEntries * count) return 0;
  ParameterGroupBlock& block = context.model.Group(0x4800);
  for (std::size_t e = kFirstEditableEntry; e < kCardTypeEntries; ++e) {
    for (std::size_t k = 0; k < count; ++k) {
      const ItemRow& row = rows[k];
      if (row.Attribute == ReadOnly) continue;
      const WideString& text = context.statusTexts[e * count + k];
      if (row.NameTextId == kHeaterSpeedRow) {
        // Its editor offers only the listed speeds.
        block[4 * e + 2] = static_cast<uint8_t>(ReadTypedInteger(text));
      } else if (row.NameTextId == kHeaterOffsetRow) {
        const int32_t value = ReadTypedInteger(text);
        // Accepts 152 to 222. Less the base of 202 that is -50 to 20, which fits a signed byte:
        // 152 is stored as CE.
        if (value < kHeaterOffsetBase - 50 || value > kHeaterOffsetBase + 20)
          return RefuseRange(context, row.NameTextId);
        block[4 * e + 3] = static_cast<uint8_t>(value - kHeaterOffsetBase);
      }
    }
  }
  return 1;
}

std::vector<WideString> StatusColumnTexts(CListCtrl& list) {
  std::vector<WideString> texts;
  const int lines = list.GetItemCount();
  for (int i = 0; i < lines; ++i) {
    const CString text = list.GetItemText(i, 1);
    texts.emplace_back(static_cast<const WCHAR*>(text), static_cast<std::size_t>(text.GetLength()));
  }
  return texts;
}
