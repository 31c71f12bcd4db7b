/*
 * Supplies the texts a list's combo box editor offers for a parameter, chosen by the numeric id of
 * the parameter's text. OptionTextsOf maps an id to its fixed choices, to a row of numbers, or for
 * one id to numbers taken from the model. SetItemOptionTexts hands that result to the list control
 * and leaves the control alone when the id has no choices.
 */
#include "option_texts.h"

#include <initializer_list>
#include <string>

#include "editable_list_ctrl.h"
#include <wide_string.h>

namespace {

using Texts = std::vector<WideString>;

Texts Numbers(std::initializer_list<int> values) {
  Texts texts;
  for (int value : values) {
    const std::string digits = std::to_string(value);
    // The iterator pair widens each narrow char to one WCHAR, which is exact for decimal digits.
    texts.emplace_back(digits.begin(), digits.end());
  }
  return texts;
}

}  // namespace

// Returns nullopt for an id without fixed choices, which the caller must tell apart from a list.
// The model is read for id 256 and no other.
std::optional<std::vector<WideString>> OptionTextsOf(int64_t textId,
                                                         const ParameterModel& model) {
  switch (textId) {
    case 185:  // Buzzer
    case 539:  // Out Card Nipped
    case 408:  // Feeder Check
    case 380:  // LCD Light
    case 385:  // USB ID
      return Texts{TEXT("OFF"), TEXT("ON")};
    case 376:
      return Texts{TEXT("Chinese"), TEXT("Japanese"), TEXT("English")};
    case 383:
      return Texts{TEXT("Dark"), TEXT("Middle"), TEXT("Light"), TEXT("User")};
    case 387:
      return Texts{TEXT("No"), TEXT("Yes")};
    case 391:
      return Texts{TEXT("Front"), TEXT("Back")};
    case 403:
      return Texts{TEXT("THICK"), TEXT("THIN")};
    case 412:
      return Texts{TEXT("Performance"), TEXT("Quality")};
    case 230:
      return Texts{TEXT("PVC"),    TEXT("PET"),    TEXT("PET-G"),
                   TEXT("Card 1"), TEXT("Card 2"), TEXT("Card 3")};
    case 236:
      return Texts{TEXT("Left"), TEXT("Right"), TEXT("Right Hrz"), TEXT("Card Box")};
    case 238:  // the card box is not offered for error cards
      return Texts{TEXT("Left"), TEXT("Right"), TEXT("Right Hrz")};
    case 240:
      return Texts{TEXT("Card cassette"), TEXT("Right(Auto)"), TEXT("Right(Manual)"),
                   TEXT("Left(Auto)")};
    case 244:
      return Texts{TEXT("Auto"), TEXT("Back Up"), TEXT("Front Up")};
    case 213:
      return Texts{TEXT("Film"), TEXT("Laser Coating Film")};
    case 320:
      return Texts{TEXT("Dynamic"), TEXT("Static")};
    case 429:
    case 431:
    case 433:
    case 435:
      return Texts{TEXT("Disconnect"), TEXT("Connect")};
    case 318:  // Printer ID
      return Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    case 249:  // Heater Speed
      return Numbers({20, 25, 30, 35, 40, 45, 50});
    case 256: {  // Card Count: reset to 0 or keep
      const ParameterGroupBlock& block = model.Group(0x4D01);
      // Bytes 5 to 7 form a 24-bit number, lowest byte first: 0x10, 0x27, 0x00 give 10000, so the
      // choices are "0" and "10000". A block still at zero gives "0" twice.
      return Numbers({0, block[5] | block[6] << 8 | block[7] << 16});
    }
    default:
      return std::nullopt;
  }
}

int SetItemOptionTexts(CEditAbleListCtrl& list, int64_t textId, const ParameterModel& model) {
  const auto texts = OptionTextsOf(textId, model);
  if (!texts) return 1;
  // The pointers lead into the strings of texts, so texts must stay alive and unchanged until
  // SetEditOptions returns.
  std::vector<const WCHAR*> pointers;
  pointers.reserve(texts->size());
  for (const WideString& text : *texts) pointers.push_back(text.c_str());
  list.SetEditOptions(CEditAbleListCtrl::ComboBoxEditor, pointers.data(),
                      static_cast<UINT>(pointers.size()));
  return 1;
}
