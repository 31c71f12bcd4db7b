// Device capabilities of a printer, from what the test API or the installer declared for its
// driver; its paper names also offer the machine's user forms that fit its extents.
#include <winspool.h>

#include "core/text.h"
#include "spooler/forms_store.h"
#include "spooler/printer_papers.h"
#include "spooler/properties.h"
#include "spooler/store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace winplat::spooler {
namespace {

// DC_PAPERNAMES hands names out in fixed slots of this many characters, so a caller's buffer holds
// the returned count times 64 WCHARs.
constexpr size_t kPaperNameChars = 64;
constexpr char kPaperPrefix[] = "Paper";

std::filesystem::path PapersFile(std::u16string_view printer) {
  return PrinterDir(printer) / "papers.ini";
}

// A missing key gives nullopt, which callers keep apart from a stored 0. The value is read as
// decimal, and text that does not start with a number comes out as 0.
std::optional<DWORD> ReadExtent(const std::map<std::string, std::string>& entries,
                                const char* key) {
  auto it = entries.find(key);
  if (it == entries.end()) return std::nullopt;
  return static_cast<DWORD>(std::strtoul(it->second.c_str(), nullptr, 10));
}

// Folds the letters A to Z alone, so "Letter" matches "LETTER" while names that differ in the case
// of an accented letter count as two. The lengths are compared first because this std::equal reads
// b for as long as a runs.
bool SameAsciiFoldedName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
           return lower(x) == lower(y);
         });
}

// The driver's papers, then the machine's user forms that fit the driver's extents (as the
// core offers them), each name once.
std::vector<std::u16string> PaperNames(const PrinterPapers& papers) {
  std::vector<std::u16string> names = papers.names;
  // Without both extents there is nothing to measure a form against, so the driver's own names are
  // the whole answer.
  if (!papers.minExtent || !papers.maxExtent) return names;
  // Extents count tenths of a millimetre and forms micrometres, hence the factor 100: a low of 900
  // and a high of 2100 admit values from 90000 to 210000, both ends included.
  const auto within = [](LONG value, DWORD low, DWORD high) {
    return value >= static_cast<LONG>(low) * 100 && value <= static_cast<LONG>(high) * 100;
  };
  const DWORD smallest = *papers.minExtent;
  const DWORD largest = *papers.maxExtent;
  for (const FormEntry& form : LoadForms()) {
    // FORM_USER is 0, so this has to be a comparison of the whole value; a bit test could not pick
    // user forms out.
    if (form.flags != FORM_USER) continue;
    // An extent packs the width in its low word and the length in its high word, so 2100 by 2970
    // is stored as (2970 << 16) | 2100.
    if (!within(form.width, smallest & 0xFFFF, largest & 0xFFFF) ||
        !within(form.length, smallest >> 16, largest >> 16)) {
      continue;
    }
    // Searches the growing list, so a form is held back by an earlier form of the same name as
    // well as by a driver paper.
    const bool listed = std::any_of(names.begin(), names.end(), [&](const std::u16string& name) {
      return SameAsciiFoldedName(name, form.name);
    });
    if (!listed) names.push_back(form.name);
  }
  return names;
}

}  // namespace

PrinterPapers LoadPrinterPapers(std::u16string_view printer) {
  PrinterPapers papers;
  const auto entries = ReadEntryFile(PapersFile(printer));
  // Paper keys are numbered with leading zeros, so they sort in list order.
  for (const auto& [key, value] : entries)
    if (key.starts_with(kPaperPrefix)) papers.names.push_back(ToUtf16(value));
  papers.minExtent = ReadExtent(entries, "MinExtent");
  papers.maxExtent = ReadExtent(entries, "MaxExtent");
  return papers;
}

// Replaces the printer's whole entry file. An extent without a value gets no key, so
// LoadPrinterPapers gives it back as nullopt and not as 0.
bool SavePrinterPapers(std::u16string_view printer, const PrinterPapers& papers) {
  std::map<std::string, std::string> entries;
  for (size_t i = 0; i < papers.names.size(); ++i) {
    char key[32];
    // Eight digits keep the map's text order equal to the list order: unpadded, Paper10 would sort
    // before Paper2 and the papers would load back shuffled.
    std::snprintf(key, sizeof key, "%s%08zu", kPaperPrefix, i + 1);
    entries[key] = ToUtf8(papers.names[i]);
  }
  if (papers.minExtent) entries["MinExtent"] = std::to_string(*papers.minExtent);
  if (papers.maxExtent) entries["MaxExtent"] = std::to_string(*papers.maxExtent);
  return WriteEntryFile(PapersFile(printer), entries);
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

namespace {

// What the spooler knows itself of the printer's driver: its declared papers and extents.
int OwnCapability(const PrinterEntry& printer, WORD capability, LPWSTR output) {
  const PrinterPapers papers = LoadPrinterPapers(printer.name);
  std::optional<DWORD> extent;
  switch (capability) {
    case DC_PAPERNAMES: {
      const std::vector<std::u16string> names = PaperNames(papers);
      // A null output asks for the count alone, which is how a caller learns the buffer size.
      if (output) {
        for (size_t i = 0; i < names.size(); ++i) {
          WCHAR* slot = output + i * kPaperNameChars;
          const size_t chars = std::min(names[i].size(), kPaperNameChars);
          // Clearing the slot first terminates and pads a shorter name. A name of 64 characters or
          // more fills the slot and has no terminator.
          std::memset(slot, 0, kPaperNameChars * sizeof(WCHAR));
          std::memcpy(slot, names[i].data(), chars * sizeof(WCHAR));
        }
      }
      return static_cast<int>(names.size());
    }
    case DC_MINEXTENT:
      extent = papers.minExtent;
      break;
    case DC_MAXEXTENT:
      extent = papers.maxExtent;
      break;
    // An unknown capability leaves extent empty and so ends like an undeclared extent: -1 with
    // ERROR_NOT_SUPPORTED.
    default:
      break;
  }
  if (!extent) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return -1;
  }
  return static_cast<int>(*extent);
}

}  // namespace

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR /*port*/, WORD capability, LPWSTR output,
                        const DEVMODEW* devMode) {
  auto printer = device ? LoadPrinter(device) : std::nullopt;
  if (!printer) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  // The spooler's own answer comes first, so output may already be filled and the last error set
  // when the handler runs. The handler receives that answer as `own`, and what it returns is the
  // final result.
  const int own = OwnCapability(*printer, capability, output);
  if (auto handler = CurrentPropertiesHandler(); handler && handler->deviceCapabilities)
    return handler->deviceCapabilities(printer->name, capability, output, devMode, own);
  return own;
}
