/*
 * Supplies the choices for parameters edited through a combo box. OptionTextsOf picks the words by
 * text id, consulting the model only for the card count, and SetItemOptionTexts hands them to the
 * list control as an array of pointers.
 */
#include "option_texts.h"

#include <initializer_list>
#include <string>

#include "editable_list_ctrl.h"

namespace {

using Texts = std::vector<std::u16string>;

// Decimal digits and the minus sign are ASCII, so copying char by char into UTF-16 needs no
// conversion.
Texts Numbers(std::initializer_list<int> values) {
  Texts texts;
  for (int value : values) {
    const std::string digits = std::to_string(value);
    texts.emplace_back(digits.begin(), digits.end());
  }
  return texts;
}

}  // namespace

std::optional<std::vector<std::u16string>> OptionTextsOf(int64_t textId,
                                                         const ParameterModel& model) {
  switch (textId) {
    case 185:  // Buzzer
    case 539:  // Out Card Nipped
    case 408:  // Feeder Check
    case 380:  // LCD Light
    case 385:  // USB ID
      return Texts{u"OFF", u"ON"};
    case 376:
      return Texts{u"Chinese", u"Japanese", u"English"};
    case 383:
      return Texts{u"Dark", u"Middle", u"Light", u"User"};
    case 387:
      return Texts{u"No", u"Yes"};
    case 391:
      return Texts{u"Front", u"Back"};
    case 403:
      return Texts{u"THICK", u"THIN"};
    case 412:
      return Texts{u"Performance", u"Quality"};
    case 230:
      return Texts{u"PVC", u"PET", u"PET-G", u"Card 1", u"Card 2", u"Card 3"};
    case 236:
      return Texts{u"Left", u"Right", u"Right Hrz", u"Card Box"};
    case 238:  // the card box is not offered for error cards
      return Texts{u"Left", u"Right", u"Right Hrz"};
    case 240:
      return Texts{u"Card cassette", u"Right(Auto)", u"Right(Manual)", u"Left(Auto)"};
    case 244:
      return Texts{u"Auto", u"Back Up", u"Front Up"};
    case 213:
      return Texts{u"Film", u"Laser Coating Film"};
    case 320:
      return Texts{u"Dynamic", u"Static"};
    case 429:
    case 431:
    case 433:
    case 435:
      return Texts{u"Disconnect", u"Connect"};
    case 318:  // Printer ID
      return Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    case 249:  // Heater Speed
      return Numbers({20, 25, 30, 35, 40, 45, 50});
    // The count is three bytes, lowest first: 0x2C, 0x01, 0x00 give 300 and the choices "0" and
    // "300". A group not read yet comes back as zeros, which offers "0" twice.
    case 256: {  // Card Count: reset to 0 or keep
      const ParameterGroupBlock& block = model.Group(0x4D01);
      return Numbers({0, block[5] | block[6] << 8 | block[7] << 16});
    }
    // No value, as opposed to an empty list, tells the caller that the id has no fixed choices.
    default:
      return std::nullopt;
  }
}

// Returns 1 in both cases; without choices the list's editor settings are left untouched.
int SetItemOptionTexts(CEditAbleListCtrl& list, int64_t textId, const ParameterModel& model) {
  const auto texts = OptionTextsOf(textId, model);
  if (!texts) return 1;
  std::vector<const WCHAR*> pointers;
  pointers.reserve(texts->size());
  // The pointers borrow the strings' buffers, so texts must stay alive and unchanged until
  // SetEditOptions returns.
  for (const std::u16string& text : *texts) pointers.push_back(text.c_str());
  list.SetEditOptions(CEditAbleListCtrl::ComboBoxEditor, pointers.data(),
                      static_cast<UINT>(pointers.size()));
  return 1;
}
