// Drives the job calls in random order with random records on one printer. The input is a
// list of operations, each an opcode byte and the bytes it takes; what is left short reads as
// zeros.
#include "format_library.h"

#include "job/job_map.h"

#include <winplat_testing/machine.h>
#include <winplat_testing/spooler.h>

#include <winspool.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  void Take(void* out, size_t n) {
    if (n == 0) return;
    std::memset(out, 0, n);
    const size_t have = at_ < size_ ? std::min(n, size_ - at_) : 0;
    std::memcpy(out, data_ + at_, have);
    at_ += have;
  }
  template <typename T>
  T Get() {
    T value;
    Take(&value, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct Printer {
  Printer() {
    winplat::testing::AddPrinter({});
    OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), &handle, nullptr);
  }
  // A fresh spool file per input, so that a long run does not fill the disk.
  void StartDocument() {
    DOC_INFO_1W info = {
        .pDocName = const_cast<LPWSTR>(TEXT("Fuzz")), .pOutputFile = nullptr, .pDatatype = nullptr};
    AbortPrinter(handle);
    StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info));
  }
  winplat::testing::ScopedMachine machine;
  HANDLE handle = nullptr;
};

Printer& ThePrinter() {
  static Printer printer;
  return printer;
}

// A record from the input. Copies and the page size are kept small so that a run stays
// quick; a page may still ask for more than the library takes.
DocSettings Doc(Input& in) {
  DocSettings doc = in.Get<DocSettings>();
  doc.Copies %= 4;
  std::memcpy(doc.PrinterName, TEXT("V820"), sizeof TEXT("V820"));
  return doc;
}

PageSettings Page(Input& in) {
  PageSettings page = in.Get<PageSettings>();
  if (!(page.PlaneIndex & 0x80)) {
    page.LineWidth %= 300;
    page.LineCount %= 300;
  }
  return page;
}

// What strip separation leaves in the record and the panel files, at random.
void FillPanels(Input& in) {
  CRibbon* job = ProcessJobMap().Find(GetCurrentThreadId());
  if (!job) return;
  const uint8_t set = in.Get<uint8_t>() % kPlaneSetCount;
  const uint8_t plane = in.Get<uint8_t>() % kPanelPlaneCount;
  const uint16_t bytes = in.Get<uint16_t>() % 4096;
  std::vector<uint8_t> rows(bytes);
  in.Take(rows.data(), rows.size());
  DWORD written = 0;
  WriteFile(job->PanelFiles[kPanelPlaneCount * set + plane], rows.data(), bytes, &written, nullptr);
  job->PlaneUsed[set][plane] = 1;
  job->SideHasData[set] = 1;
  job->RowsWritten = in.Get<uint16_t>();
  job->FirstPrintedLine = in.Get<int16_t>();
  job->LastPrintedLine = in.Get<int16_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Printer& printer = ThePrinter();
  printer.StartDocument();
  Input in(data, size);
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    switch (in.Get<uint8_t>() % 10) {
      case 0:
        ZStartJob();
        break;
      case 1: {
        const DocSettings doc = Doc(in);
        ZStartDoc(in.Get<uint8_t>() & 1 ? nullptr : &doc, printer.handle, nullptr);
        break;
      }
      case 2: {
        const PageSettings page = Page(in);
        ZStartPage(in.Get<uint8_t>() & 1 ? nullptr : &page);
        break;
      }
      case 3:
        FillPanels(in);
        break;
      case 4:
        ZEndPage(in.Get<uint8_t>() & 1);
        break;
      case 5:
        ZEndDoc();
        break;
      case 6:
        ZEndJob();
        break;
      case 7:
        ZAbortJob();
        break;
      case 8:
        ZGetLastError();
        break;
      case 9:
        // The printer goes away half-way through a page, or comes back.
        winplat::testing::FailWritePrinter(TEXT("V820"), in.Get<uint8_t>() & 1 ? 200 : UINT64_MAX);
        break;
    }
  }
  ZEndJob();
  winplat::testing::FailWritePrinter(TEXT("V820"), UINT64_MAX);
  return 0;
}
