// Test support of the strip separation and the special panels: pages and bitmap files built in
// code, and a job on the calling thread whose panel planes are read back.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <functional>
#include <string>
#include <vector>

#include "job/job_record.h"
#include "unique_printer.h"

namespace separation_test {

// A rendered page: blue, green, red per pixel and its ObjectMap, white and unmarked.
struct TestPage {
  TestPage(UINT32 width, UINT32 height);
  void Set(UINT32 x, UINT32 y, BYTE blue, BYTE green, BYTE red, BYTE object);
  void Fill(BYTE blue, BYTE green, BYTE red, BYTE object);
  // The rows as a grey strip: one byte per pixel.
  std::vector<BYTE> Grey() const;

  UINT32 width, height;
  std::vector<BYTE> bgr;
  std::vector<BYTE> map;
};

// A one-sided YMCK job at 600 dpi.
DocSettings MakeDoc();
// A page of width x height whose image fills its lines, black extraction to K only over the
// whole page, black levels 0.
PageSettings MakePage(UINT32 width, UINT32 height);

// A bitmap file's bytes: pixel(x, y) with y counted from the top gives a palette index, or
// 0xRRGGBB for 24 bits. palette entries are 0xRRGGBB.
std::vector<BYTE> MakeBmp(LONG width, LONG height, WORD bits, const std::vector<DWORD>& palette,
                          const std::function<DWORD(LONG x, LONG y)>& pixel);
// Writes bytes to a file of that name in the temp folder; returns its path.
WideString WriteTempFile(const WideString& name, const std::vector<BYTE>& bytes);

// A job of the calling thread, in a document on a printer of its own, whose pages are started,
// separated and ended through the format library's calls.
class SeparationJob {
 public:
  explicit SeparationJob(const DocSettings& doc);
  ~SeparationJob();
  SeparationJob(const SeparationJob&) = delete;
  SeparationJob& operator=(const SeparationJob&) = delete;

  bool StartPage(const PageSettings& page);
  int Strip(const TestPage& page) { return Strip(page, 0, page.height); }
  int Strip(const TestPage& page, UINT32 firstRow, UINT32 rowCount);
  int GreyStrip(const TestPage& page);
  // ZEndPage: the page goes to the printer, or waits as the first of a pair.
  void EndPage();

  // Everything written to a plane's panel file of this page.
  std::vector<BYTE> Plane(int planeSet, int plane);
  // The byte of the plane at (x, y) of a page LineWidth wide.
  BYTE At(int planeSet, int plane, UINT32 x, UINT32 y);
  CRibbon& Job();
  const WideString& PrinterName() const { return printerName_; }

 private:
  WideString printerName_;
  UniquePrinterHandle printer_;
};

}  // namespace separation_test
