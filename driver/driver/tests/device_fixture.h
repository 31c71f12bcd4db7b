// A device object built by hand around a RenderPdev, for the parts of the plug-in that work
// on one page: a printer of the machine, the plug-in's default settings, a collected page.
#pragma once

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>
#include <windows.h>
#include <wide_string.h>
#include <winspool.h>

#include <cstring>
#include <functional>
#include <string>

#include "render_pdev.h"
#include "unique_printer.h"

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winplat::testing::AddPrinter({.name = printerName_, .driver = driverName_});
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printerName_.c_str()), printer_.Put(), nullptr));
    SetPrivateDevmodeDefaults(nullptr, &private_);
    public_.dmSize = sizeof public_;
    public_.dmOrientation = DMORIENT_PORTRAIT;
    public_.dmDuplex = DMDUP_SIMPLEX;
    public_.dmCopies = 1;
    public_.dmICMMethod = DMICMMETHOD_NONE;
    lstrcpynW(public_.dmDeviceName, printerName_.c_str(), CCHDEVICENAME);
    devobj_.pdevOEM = &pdev_;
    devobj_.pPublicDM = &public_;
    devobj_.pOEMDM = &private_;
    devobj_.hPrinter = printer_.Get();
    pdev_.PageNumber = 1;
  }
  // Collects a 24-bit page of width x height whose pixels `color` gives (B, G, R packed as
  // 0xRRGGBB); rows are padded to 4 bytes as bands are.
  void CollectPage(LONG width, LONG height, const std::function<ULONG(LONG, LONG)>& color,
                   DWORD callbackId = 5, WORD bits = 24) {
    const DWORD stride = ((width * bits + 31) / 32) * 4;
    ASSERT_TRUE(pdev_.PageBuffer.Allocate(stride * height));
    pdev_.PageBuffer.Fill(0xFF);
    for (LONG y = 0; y < height && bits == 24; ++y) {
      for (LONG x = 0; x < width; ++x) {
        BYTE* p = pdev_.PageBuffer.Data() + y * stride + x * 3;
        const ULONG c = color(x, y);
        p[0] = c & 0xFF;
        p[1] = (c >> 8) & 0xFF;
        p[2] = (c >> 16) & 0xFF;
      }
    }
    pdev_.BandHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                        .biWidth = width,
                        .biHeight = height,
                        .biPlanes = 1,
                        .biBitCount = bits,
                        .biSizeImage = stride * static_cast<DWORD>(height)};
    pdev_.HeaderRecorded = 1;
    pdev_.CallbackId = callbackId;
    pdev_.Flags |= kPageOpen;
    const CardRect card = CardSizeOf(&devobj_);
    ASSERT_TRUE(pdev_.ObjectMap.Allocate(static_cast<DWORD>(card.Width * card.Height)));
    pdev_.ObjectMap.Fill(0xF0);
  }

  WideString printerName_ = TEXT("V820");
  WideString driverName_ = TEXT("V820");
  winplat::testing::ScopedMachine machine_;
  UniquePrinterHandle printer_;
  PrivateDevmode private_ = {};
  DEVMODEW public_ = {};
  RenderPdev pdev_;
  DEVOBJ devobj_ = {};
};
