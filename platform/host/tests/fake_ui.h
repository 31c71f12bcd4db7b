// A small UI plug-in of the tests' own: one document page, one device page, and a log of what
// the core asked of it.
#pragma once

#include "fake_ui_ids.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

struct FakeUiLog {
  std::vector<DWORD> getInfoModes;
  std::vector<std::string> published;  // "driver ui", "core helper", per interface it got
  std::vector<DWORD> devModeModes;
  std::vector<std::pair<bool, WORD>> reasons;  // (device sheet, reason)
  DWORD sheetFlags = 0;
  std::u16string orientationName;     // string 64738 of "COMPSTUI.DLL", read at INIT
  std::vector<std::string> features;  // from EnumFeatures at INIT
  HRESULT pushResult = E_PENDING;
  HANDLE heap = nullptr;
  bool heapAliveAtLastRelease = false;
  int liveObjects = 0;
  std::vector<DWORD> driverEvents;
  std::vector<std::pair<std::u16string, INT>> printerEvents;
  // Switches of a test.
  bool skipSetResult = false;
};

__attribute__((visibility("default"))) FakeUiLog& FakeUi();
