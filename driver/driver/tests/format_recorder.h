// The format library's entry points as a test binds them into a RenderPdev: each call is
// recorded with what it was given.
#pragma once

#include <string>
#include <vector>

#include "device_fixture.h"
#include "render_pdev.h"

struct Recorded {
  std::vector<std::string> calls;
  PageSettings settings = {};
  DocSettings doc = {};
  std::vector<BYTE> strip;
  std::vector<BYTE> map;
  int startPageResult = 1;
  float radius = 0, amount = 0;
  // What UnsharpMaskImg hands back: a packed bitmap, or nothing.
  std::vector<BYTE> sharpened;
};
// The record the bound calls write to; the test sets it.
extern Recorded* recorded;

// Binds every format library call to its recorder.
void BindRecorder(DocumentLibraries& libraries);

// A device whose format library is the recorder.
class RecordingDeviceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    recorded = &record_;
    BindRecorder(pdev_.Libraries);
  }
  void TearDown() override {
    recorded = nullptr;
    DeviceTest::TearDown();
  }
  Recorded record_;
};
