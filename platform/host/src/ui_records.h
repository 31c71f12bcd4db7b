// What the core's UI side saw, kept for the test reads of printer_ui.h.
#pragma once

#include "printer_core/printer_ui.h"

namespace printer_core {

void RecordEnumFeatures();
void RecordSetOptions(std::vector<FeatureOptionPair> pairs);
void RecordPage(CompstuiPage page);
void RecordSetResult(LONG_PTR result);
void RecordSheetCaption(std::u16string caption);
std::optional<PaperChange> CurrentPaperChange();

}  // namespace printer_core
