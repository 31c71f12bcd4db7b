#include "devmode_call.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "card_forms.h"
#include "card_forms_internal.h"
#include "card_size.h"

namespace {

// The public fields' defaults: DM_ORIENTATION, DM_PAPERSIZE, DM_COPIES, DM_PRINTQUALITY,
// DM_COLOR, DM_DUPLEX, DM_YRESOLUTION, DM_COLLATE, DM_FORMNAME, DM_ICMMETHOD, DM_MEDIATYPE.
constexpr DWORD kDefaultPublicFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY |
                                       DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE |
                                       DM_FORMNAME | DM_ICMMETHOD | DM_MEDIATYPE;
static_assert(kDefaultPublicFields == 0x0281BD03);

bool LongInRange(LONG value, DWORD low, DWORD high) {
  return value >= static_cast<LONG>(low) && value <= static_cast<LONG>(high);
}

// Copies what the input's dmFields name from the public input to the public output.
void MergePublicFields(DEVMODEW& in, DEVMODEW& out) {
  // A changed paper size says which of the form and the custom size the input means.
  if (in.dmPaperWidth != out.dmPaperWidth || in.dmPaperLength != out.dmPaperLength) {
    if (in.dmPaperSize == DMPAPER_USER) {
      in.dmFields &= ~DM_FORMNAME;
      in.dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    } else {
      in.dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
      in.dmFields |= DM_FORMNAME | DM_PAPERSIZE;
    }
  }
  const DWORD fields = in.dmFields;
  const auto take = [&](DWORD bit) {
    if ((fields & bit) == 0) return false;
    out.dmFields |= bit;
    return true;
  };
  if (take(DM_COPIES)) out.dmCopies = in.dmCopies;
  if (take(DM_ORIENTATION)) out.dmOrientation = in.dmOrientation;
  if (take(DM_FORMNAME)) std::memcpy(out.dmFormName, in.dmFormName, sizeof(out.dmFormName));
  if (take(DM_PAPERSIZE)) out.dmPaperSize = in.dmPaperSize;

  // The paper size is copied in every case; the bit follows the input's, but a size the input
  // does not claim only clears the output's bit when the two differ.
  const auto paperSide = [&](DWORD bit, SHORT DEVMODEW::*side) {
    if (fields & bit)
      out.dmFields |= bit;
    else if (in.*side != out.*side)
      out.dmFields &= ~bit;
    out.*side = in.*side;
  };
  paperSide(DM_PAPERWIDTH, &DEVMODEW::dmPaperWidth);
  paperSide(DM_PAPERLENGTH, &DEVMODEW::dmPaperLength);

  out.dmFields &= ~DM_COLLATE;
  out.dmCollate = DMCOLLATE_FALSE;
  if (take(DM_ICMMETHOD)) out.dmICMMethod = in.dmICMMethod;
  if (take(DM_DUPLEX)) out.dmDuplex = in.dmDuplex;
  // The job's colour lives in the private ColorMode.
  if (take(DM_COLOR)) out.dmColor = DMCOLOR_MONOCHROME;
}

// Keeps the private part and the public output's custom size, form name and orientation in
// step.
void SyncPrivateWithPublic(DEVMODEW& out, PrivateDevmode& dm) {
  dm.Resolution = out.dmYResolution;
  if (out.dmPaperSize == DMPAPER_USER || out.dmPaperSize == 0) {
    if (LongInRange(out.dmPaperWidth, kCustomCardMinWidth / 10, kCustomCardMaxWidth / 10) &&
        LongInRange(out.dmPaperLength, kCustomCardMinLength / 10, kCustomCardMaxLength / 10)) {
      dm.CustomCardWidth = static_cast<DWORD>(out.dmPaperWidth);
      dm.CustomCardLength = static_cast<DWORD>(out.dmPaperLength);
    } else {
      ResetInvalidCustomCardSize(dm);
      out.dmPaperWidth = static_cast<SHORT>(dm.CustomCardWidth);
      out.dmPaperLength = static_cast<SHORT>(dm.CustomCardLength);
    }
    if (wcsnlen(out.dmFormName, CCHFORMNAME) != static_cast<size_t>(lstrlenW(kUserDefinedFormName)))
      PutFormName(out, kUserDefinedFormName);
  }
  if (dm.OrientationLocked) out.dmOrientation = dm.LockedOrientation;
}

}  // namespace

int ConvertPrivateDevmode(HANDLE printer, const PrivateDevmode* in, PrivateDevmode* out) {
  return ConvertPrivateDevmode(printer, in, out, kPrivateDevmodeSize);
}

int ConvertPrivateDevmode(HANDLE printer, const PrivateDevmode* in, PrivateDevmode* out,
                          size_t inBlockBytes) {
  if (in == nullptr || out == nullptr) return 0;
  // A block too short for the header carries no record of ours.
  constexpr size_t kHeaderBytes = offsetof(PrivateDevmode, Version) + sizeof(DWORD);
  if (inBlockBytes < kHeaderBytes || out->Signature != in->Signature) {
    SetPrivateDevmodeDefaults(printer, out);
    return 1;
  }
  const size_t bytes = std::min({size_t{in->Size}, size_t{out->Size}, size_t{kPrivateDevmodeSize},
                                 inBlockBytes});
  std::memmove(out, in, bytes);
  out->Size = kPrivateDevmodeSize;
  out->Signature = kPrivateDevmodeSignature;
  out->Version = kPrivateDevmodeVersion;
  return 1;
}

int SetPublicDevmodeDefaults(HANDLE printer, DEVMODEW* dm) {
  if (dm == nullptr) return 0;
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  dm->dmColor = DMCOLOR_COLOR;
  dm->dmPrintQuality = kDefaultResolution;
  dm->dmYResolution = kDefaultResolution;
  dm->dmFields = kDefaultPublicFields;
  dm->dmCollate = DMCOLLATE_FALSE;
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmDuplex = DMDUP_SIMPLEX;
  dm->dmDitherType = DMDITHER_NONE;
  dm->dmMediaType = 0;
  dm->dmICMMethod = DMICMMETHOD_DRIVER;
  PutPublicForm(printer, *dm, kFallbackFormName);
  return 0;
}

namespace {

// What the caller's private input block holds: the room the public input gives its private
// part, and no more than the block the caller gave for the output.
size_t InputBlockBytes(const OEMDMPARAM& param) {
  size_t bytes = kPrivateDevmodeSize;
  if (param.pPublicDMIn != nullptr && param.pPublicDMIn->dmDriverExtra != 0)
    bytes = std::min<size_t>(bytes, param.pPublicDMIn->dmDriverExtra);
  if (param.cbBufSize != 0) bytes = std::min<size_t>(bytes, param.cbBufSize);
  return bytes;
}

}  // namespace

HRESULT HandleOemDevMode(DWORD mode, POEMDMPARAM param) {
  if (param == nullptr || mode < OEMDM_SIZE || mode > OEMDM_MERGE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  auto* privateIn = static_cast<PrivateDevmode*>(param->pOEMDMIn);
  auto* privateOut = static_cast<PrivateDevmode*>(param->pOEMDMOut);
  switch (mode) {
    case OEMDM_SIZE:
      param->cbBufSize = kPrivateDevmodeSize;
      break;
    case OEMDM_DEFAULT:
      if (privateOut) {
        SetPrivateDevmodeDefaults(param->hPrinter, privateOut);
        param->cbBufSize = kPrivateDevmodeSize;
      }
      if (param->pPublicDMIn == nullptr) return S_OK;
      SetPublicDevmodeDefaults(param->hPrinter, param->pPublicDMIn);
      break;
    case OEMDM_CONVERT:
      ConvertPrivateDevmode(param->hPrinter, privateIn, privateOut, InputBlockBytes(*param));
      break;
    case OEMDM_MERGE:
      ValidatePrivateDevmode(privateIn);
      ConvertPrivateDevmode(param->hPrinter, privateIn, privateOut, InputBlockBytes(*param));
      if (privateOut && param->pPublicDMOut && privateOut->OrientationLocked)
        param->pPublicDMOut->dmOrientation = privateOut->LockedOrientation;
      break;
  }

  if (param->pPublicDMIn == nullptr || param->pPublicDMOut == nullptr) return S_OK;
  MergePublicFields(*param->pPublicDMIn, *param->pPublicDMOut);
  if (privateOut) SyncPrivateWithPublic(*param->pPublicDMOut, *privateOut);
  // The areas' limits depend on the resolution the output now has.
  if (privateOut && mode == OEMDM_MERGE) ValidatePrivateDevmode(privateOut);
  return S_OK;
}
