/*
 * Fills the fixed header that describes a print job, from the device's state, the private and
 * public devmodes and the spooler's printer information. BuildJobHeader zeroes the header and
 * fills the document settings first, because the duplex value stored there then decides which
 * side's settings are copied and whether the page is flipped. Missing printer information is not
 * an error: the device name stands in for the printer name, and manual eject stays off.
 */
#include "job_header.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system_helpers.h"
#include <wide_string.h>

namespace {

// The one printer whose driver supports ejecting the job's last card by hand.
constexpr WCHAR kManualEjectDriver[] = TEXT("PELNOR MX-145");
constexpr int kUserNameChars = 255;

bool IsOneOf(SHORT value, SHORT a, SHORT b) { return value == a || value == b; }

// The public copies as the public fields are read: 1..999, anything else is one copy.
SHORT CopiesOf(const DEVMODEW& publicDm) {
  const SHORT copies = publicDm.dmCopies;
  return copies >= 1 && copies <= 999 ? copies : SHORT{1};
}

// The public device name, which fills its field without a terminator when it is full.
WideString DeviceNameOf(const DEVMODEW& publicDm) {
  // The search is bounded by the field's size, so a full field without a terminator is not read
  // past its end.
  const WCHAR* name = publicDm.dmDeviceName;
  return WideString(name, std::find(name, name + CCHDEVICENAME, TEXT('\0')));
}

void FillDocSettings(DocSettings& doc, PDEVOBJ devobj, const PRINTER_INFO_2W* info) {
  const RenderPdev& pdev = *PdevOf(devobj);
  const PrivateDevmode& dm = *PrivateOf(devobj);
  const DEVMODEW& publicDm = *devobj->pPublicDM;

  // The added one is room for the terminator, as lstrcpynW counts it in the size.
  lstrcpynW(doc.DocumentName, pdev.DocumentName, kDocumentNameChars + 1);
  DWORD userChars = kUserNameChars + 1;
  if (!GetUserNameW(doc.UserName, &userChars)) doc.UserName[0] = 0;
  doc.Duplex = DocDuplexOf(dm, publicDm);
  doc.ColorFlag = dm.ColorMode == 2 ? 1 : 0;
  doc.Copies = static_cast<WORD>(CopiesOf(publicDm));
  doc.Collate = static_cast<WORD>(publicDm.dmCollate);
  doc.UseBack = static_cast<WORD>(dm.UseBack);
  doc.TotalPages = pdev.TotalPages;
  doc.Ribbon = dm.Ribbon;
  doc.RibbonMode = dm.RibbonMode;
  doc.RibbonHVal = dm.RibbonHVal;
  doc.CardType = dm.CardType;
  // The driver name has to match in full. With any other driver, or none known, the setting in the
  // private devmode is ignored.
  const bool manualEjectDriver =
      info != nullptr && info->pDriverName != nullptr &&
      WideStringView(info->pDriverName) == WideStringView(kManualEjectDriver);
  doc.ManualEject = manualEjectDriver ? dm.IsMnlEjectCrd : 0;
  doc.LaminatorLeft = dm.LaminatorLeft;
  doc.LaminatorRight = dm.LaminatorRight;
  doc.LaminatorConfig = dm.LaminatorConfig;
  doc.Resolution = dm.Resolution;
  lstrcpynW(doc.PrinterName, DeviceNameOf(publicDm).c_str(), CCHDEVICENAME + 1);
  doc.CompressData = dm.CompressData;
  doc.ColorOrder = dm.ColorOrder;
}

}  // namespace

// The private override wins over the public duplex field only when it is switched on.
WORD DocDuplexOf(const PrivateDevmode& dm, const DEVMODEW& publicDm) {
  return static_cast<WORD>(dm.DuplexOverrideOn != 0 ? dm.DuplexOverride : publicDm.dmDuplex);
}

// Picks the side settings for a page and whether it is turned. For two-sided jobs, odd pages are
// fronts and even pages backs while UseBack is 0 or 1; 2 and 3 exchange the sides and also invert
// the turn. With Rotate 1, page 1 gives the front side and flip 1 for UseBack 0, but the back side
// and flip 0 for UseBack 2. Any other UseBack gives no side.
SideChoice ChooseJobSide(const PrivateDevmode& dm, const DEVMODEW& publicDm, WORD docDuplex,
                         DWORD pageNumber) {
  const SHORT rotate = dm.Rotate;
  const SHORT useBack = dm.UseBack;
  const bool frontTurn = IsOneOf(rotate, 1, 3);
  const bool backTurn =
      IsOneOf(rotate, 2, 3) || (rotate == 0 && publicDm.dmOrientation == DMORIENT_PORTRAIT);
  const bool firstPair = IsOneOf(useBack, 0, 1);  // the odd page is the front
  const bool exchanged = IsOneOf(useBack, 2, 3);
  if (!firstPair && !exchanged) return {nullptr, 0};

  if (docDuplex == 1) {
    // A one-sided job takes the front settings throughout. UseBack 1 or 3 turns by Rotate 2 or 3
    // alone, without the portrait case that backTurn adds for Rotate 0.
    const bool turn = IsOneOf(useBack, 0, 2) ? frontTurn : IsOneOf(rotate, 2, 3);
    return {&dm.FrontSide, turn ? 1u : 0u};
  }
  if ((pageNumber & 1) != 0) {
    if (firstPair) return {&dm.FrontSide, frontTurn ? 1u : 0u};
    return {&dm.BackSide, frontTurn ? 0u : 1u};
  }
  if (firstPair) return {&dm.BackSide, backTurn ? 1u : 0u};
  return {&dm.FrontSide, backTurn ? 0u : 1u};
}

// Converts tenths of a millimetre to dots at 600 per inch, rounded to the nearest: 540 tenths are
// 1275.59 dots and give 1276.
INT32 TenthsMmToDots(SHORT tenths) {
  const double scaled = static_cast<double>(tenths) * 1000.0 / 254.0 * 600.0;
  return static_cast<INT32>(std::floor((scaled + 500.0) / 1000.0));
}

void BuildJobHeader(JobHeader* header, PDEVOBJ devobj) {
  // Whatever is not set below stays zero, such as Side when ChooseJobSide finds none.
  std::memset(header, 0, sizeof *header);
  header->Magic = kJobHeaderMagic;
  header->EndMagic = kJobHeaderMagic;

  const RenderPdev& pdev = *PdevOf(devobj);
  const PrivateDevmode& dm = *PrivateOf(devobj);
  const DEVMODEW& publicDm = *devobj->pPublicDM;
  PRINTER_INFO_2W* info = GetPrinterInfo2(devobj->hPrinter);
  FillDocSettings(header->Doc, devobj, info);

  const bool color = dm.ColorMode == 2;
  header->ColorLetter = color ? 'C' : 'M';
  header->ColorFlag = color ? 1 : 0;
  header->DocumentNameLength = static_cast<DWORD>(lstrlenW(header->Doc.DocumentName));
  header->CardType = dm.CardType;
  header->Landscape = publicDm.dmOrientation != DMORIENT_PORTRAIT ? 1 : 0;
  header->Copies = CopiesOf(publicDm);
  header->Collate = publicDm.dmCollate;
  header->PaperWidth = TenthsMmToDots(publicDm.dmPaperWidth);
  header->PaperLength = TenthsMmToDots(publicDm.dmPaperLength);
  // Page 1 is written as 0, while later pages keep their number: page 3 gives 3.
  header->PageRecordCount = static_cast<WORD>(pdev.PageNumber == 1 ? 0 : pdev.PageNumber);
  header->JobId = pdev.JobId;

  const SideChoice choice = ChooseJobSide(dm, publicDm, header->Doc.Duplex, pdev.PageNumber);
  if (choice.side != nullptr) header->Side = *choice.side;
  header->Flip = choice.flip;

  const WideString deviceName = DeviceNameOf(publicDm);
  WideToNarrow(header->DeviceName, deviceName.c_str(), kJobHeaderNameBytes);
  const WCHAR* printerName =
      info != nullptr && info->pPrinterName != nullptr ? info->pPrinterName : deviceName.c_str();
  WideToNarrow(header->PrinterName, printerName, kJobHeaderNameBytes);
  // Freed only now, because printerName may point into this block.
  std::free(info);
}
