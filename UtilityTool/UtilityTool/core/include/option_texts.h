// The option texts that the combo box offers for an enumerated item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "parameter_model.h"
#include <wide_string.h>

class CEditAbleListCtrl;

// The item's options in their fixed order; none for an item without a list. Card Count offers
// "0" and the count the model holds now.
std::optional<std::vector<WideString>> OptionTextsOf(int64_t textId,
                                                         const ParameterModel& model);

// Hands the item's options to the list with editor kind 1. An item without a list changes
// nothing, so the list keeps its kind and options. Returns 1.
int SetItemOptionTexts(CEditAbleListCtrl& list, int64_t textId, const ParameterModel& model);
