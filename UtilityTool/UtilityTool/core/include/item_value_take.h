// Turning the Status texts of list 1002 back into the parameter model's bytes before a write,
// with each item's range check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "item_model.h"
#include "item_texts.h"
#include "parameter_model.h"
#include <wide_string.h>

class CListCtrl;

// What the take-back direction reads and changes. statusTexts holds column 1 of list 1002,
// one text per line; refuse shows a refused text's message (caption "Error", OK only).
struct ItemTakeContext {
  ParameterModel& model;
  const ItemTextTable& texts;
  const std::vector<WideString>& statusTexts;
  std::function<void(const WideString& message)> refuse;
};

// The two refusal messages, naming the item.
WideString OutOfRangeMessage(const WideString& itemName);
WideString InvalidFormatMessage(const WideString& itemName);

// A typed whole number as a 32-bit signed value: blanks skipped, optional sign, base from the
// text (0x hexadecimal, 0 octal, else decimal), reading stops at the first character that does
// not fit; an overflow gives the nearest limit. A text without digits reads as 0.
int32_t ReadTypedInteger(const WideString& text);
// A typed decimal number (point as separator, exponent allowed), trailing text ignored; 0 when
// the text starts with no number.
double ReadTypedDecimal(const WideString& text);

// "a.b.c.d", each part 0 to 255; text after the fourth number is ignored. 1 and the bytes
// stored, or 0 and nothing stored.
int ParseDottedAddress(const WideString& text, uint8_t& a, uint8_t& b, uint8_t& c,
                       uint8_t& d);
// "hh-hh-hh-hh-hh-hh" in hexadecimal, any case; the last pair must not be 0. 1 and the bytes
// stored, or 0 and nothing stored.
int ParseMacAddress(const WideString& text, uint8_t& b1, uint8_t& b2, uint8_t& b3,
                    uint8_t& b4, uint8_t& b5, uint8_t& b6);

// Takes back the value of the item named textId from line `line`. A refused text shows its
// message and returns 0 with the model unchanged; an id with no conversion changes nothing.
// The MAC address is read back only from a row that is not ReadOnly. Returns 1 otherwise.
int TakeItemValue(const ItemTakeContext& context, int64_t textId, std::size_t line,
                  int64_t attribute = EditBox);

// Takes back a main item's rows: rows is its whole table; the k-th row not hidden by
// hiddenGroupMask comes from line k. ReadOnly rows are passed over (their bytes go back as
// read). 0 when the main item has no cache, when the list holds fewer lines than the rows to
// read, or at the first refused text; else 1.
int TakeItemRows(const ItemTakeContext& context, const ItemRow* rows, std::size_t count,
                 uint64_t hiddenGroupMask, bool hasCache);

// Takes back the Card Type Config grid (rows: the main item's rows, entry e at lines
// e * count to e * count + count - 1). Only the editable rows of entries 3 to 5 are read.
// 0 without a message when there is no cache or the list does not hold six entries.
int TakeCardTypeConfig(const ItemTakeContext& context, const ItemRow* rows, std::size_t count,
                       bool hasCache);

// The text of column 1 of every line of a list.
std::vector<WideString> StatusColumnTexts(CListCtrl& list);
