/*
 * Stands in for the format library: each function appends its name to the call list and keeps its
 * arguments in the object `recorded` points to, which must be set before any of them runs.
 * BindRecorder puts them into the library table. ZStartPage must come before ZOutputStrip, which
 * works out its byte counts from the page settings saved there.
 */
#include "format_recorder.h"

#include <gtest/gtest.h>

#include <cstring>

Recorded* recorded = nullptr;

namespace {

int RecordStartJob() {
  recorded->calls.push_back("ZStartJob");
  return 1;
}
int RecordStartDoc(const DocSettings* doc, HANDLE, HANDLE) {
  recorded->calls.push_back("ZStartDoc");
  recorded->doc = *doc;
  return 1;
}
int RecordStartPage(const PageSettings* page) {
  recorded->calls.push_back("ZStartPage");
  recorded->settings = *page;
  return recorded->startPageResult;
}
int RecordOutputStrip(const BYTE* rows, UINT32 first, UINT32 count, const BYTE* map, void*) {
  recorded->calls.push_back("ZOutputStrip");
  const PageSettings& s = recorded->settings;
  const size_t pixels = static_cast<size_t>(s.ImageWidth) * count;
  const bool grey = s.Side.Monochrome == 1 && s.Side.BlackSettingsOn == 1;
  EXPECT_EQ(first, 0u);
  // The rows are copied, so tests can read them after the call; a grey page has one byte a pixel,
  // others three.
  recorded->strip.assign(rows, rows + pixels * (grey ? 1 : 3));
  recorded->map.assign(map, map + pixels);
  return 1;
}
int RecordEndPage(int last) {
  recorded->calls.push_back("ZEndPage(" + std::to_string(last) + ")");
  return 0;
}
int RecordEndDoc() {
  recorded->calls.push_back("ZEndDoc");
  return 0;
}
int RecordEndJob() {
  recorded->calls.push_back("ZEndJob");
  return 1;
}
int RecordUnsharp(int, UINT32, int, UINT32, const BYTE*, UINT32, HGLOBAL* result, int* length,
                  float radius, float amount) {
  recorded->calls.push_back("UnsharpMaskImg");
  recorded->radius = radius;
  recorded->amount = amount;
  // With no prepared result the call reports failure and leaves the outputs untouched.
  if (recorded->sharpened.empty()) return 0;
  *result = GlobalAlloc(GMEM_FIXED, recorded->sharpened.size());
  // GMEM_FIXED memory has its address as its handle, so no lock is needed; the recorder never
  // frees it.
  std::memcpy(*result, recorded->sharpened.data(), recorded->sharpened.size());
  *length = static_cast<int>(recorded->sharpened.size());
  return 1;
}

}  // namespace

void BindRecorder(DocumentLibraries& l) {
  l.ZStartJob = RecordStartJob;
  l.ZStartDoc = RecordStartDoc;
  l.ZStartPage = RecordStartPage;
  l.ZOutputStrip = RecordOutputStrip;
  l.ZEndPage = RecordEndPage;
  l.ZEndDoc = RecordEndDoc;
  l.ZEndJob = RecordEndJob;
  l.UnsharpMaskImg = RecordUnsharp;
}
