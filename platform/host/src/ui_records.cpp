/*
 * Keeps one process-wide record of what the UI side reports, together with the paper change
 * SetOptions is to apply. Reads and writes all go through Change, which runs a function under the
 * lock; readers get copies.
 */
#include "ui_records.h"

#include <mutex>

namespace printer_core {
namespace {

struct Records {
  std::mutex mutex;
  UiRecords records;
  std::optional<PaperChange> paperChange;
};

Records& TheRecords() {
  static Records* records = new Records;  // sheets of other threads may still report
  return *records;
}

// fn must not call another function of this file that uses Change: the mutex is not recursive.
template <class Fn>
void Change(Fn fn) {
  Records& r = TheRecords();
  std::lock_guard lock(r.mutex);
  fn(r);
}

}  // namespace

void RecordEnumFeatures() {
  Change([](Records& r) { ++r.records.enumFeaturesCalls; });
}
void RecordSetOptions(std::vector<FeatureOptionPair> pairs) {
  Change([&](Records& r) { r.records.setOptions.push_back(std::move(pairs)); });
}
void RecordPage(CompstuiPage page) {
  Change([&](Records& r) { r.records.pages.push_back(std::move(page)); });
}
void RecordSetResult(LONG_PTR result) {
  Change([&](Records& r) { r.records.setResults.push_back(result); });
}
void RecordSheetCaption(std::u16string caption) {
  Change([&](Records& r) { r.records.sheetCaptions.push_back(std::move(caption)); });
}
std::optional<PaperChange> CurrentPaperChange() {
  std::optional<PaperChange> change;
  Change([&](Records& r) { change = r.paperChange; });
  return change;
}

UiRecords ReadUiRecords() {
  UiRecords copy;
  Change([&](Records& r) { copy = r.records; });
  return copy;
}
void ClearUiRecords() {
  // Leaves paperChange in force; passing an empty optional to SetOptionsChangesPaper removes it.
  Change([](Records& r) { r.records = {}; });
}
void SetOptionsChangesPaper(std::optional<PaperChange> change) {
  Change([&](Records& r) { r.paperChange = std::move(change); });
}

}  // namespace printer_core
