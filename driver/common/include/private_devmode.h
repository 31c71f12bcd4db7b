// The driver's private DEVMODE part: a persistent binary record that the spooler stores with
// printer defaults, jobs and documents, and that both plug-ins read and write. Every offset
// and the total size are fixed; all integers are little-endian, text is NUL-terminated UTF-16.
#pragma once

#include <windows.h>

#include <cstddef>

inline constexpr DWORD kPrivateDevmodeSize = 22088;
// 'PNCP' with its first letter in the most significant byte.
inline constexpr DWORD kPrivateDevmodeSignature = 0x504E4350;
inline constexpr DWORD kPrivateDevmodeVersion = 21150;

// What the settings routines return for a null record.
inline constexpr HRESULT kNullRecordError = E_PENDING;

// Path fields hold at most 259 characters and a terminator.
inline constexpr int kSettingsPathChars = 260;

#pragma pack(push, 1)

// An area in printer dots at the record's resolution.
struct Rect16 {
  SHORT X;       // 0
  SHORT Y;       // 2
  SHORT Width;   // 4
  SHORT Height;  // 6
};
static_assert(offsetof(Rect16, X) == 0);
static_assert(offsetof(Rect16, Y) == 2);
static_assert(offsetof(Rect16, Width) == 4);
static_assert(offsetof(Rect16, Height) == 6);
static_assert(sizeof(Rect16) == 8);

// Values that choosing a colour style copies into the side's current adjustment.
struct ColorPreset {
  SHORT Brightness;  // 0
  SHORT Contrast;    // 2
  SHORT Saturation;  // 4
  SHORT Sharpness;   // 6
};
static_assert(offsetof(ColorPreset, Brightness) == 0);
static_assert(offsetof(ColorPreset, Contrast) == 2);
static_assert(offsetof(ColorPreset, Saturation) == 4);
static_assert(offsetof(ColorPreset, Sharpness) == 6);
static_assert(sizeof(ColorPreset) == 8);

// Index of a LayerSettings block in SideSettings::Layers, one per special-panel kind.
enum LayerIndex : int { kLayerH = 0, kLayerI = 1, kLayerS = 2, kLayerF = 3, kLayerCount = 4 };

// Coverage of one special panel.
struct LayerSettings {
  BYTE Value;           // 0    panel value
  BYTE Padding1;        // 1
  SHORT CoverageMode;   // 2    0 none, 1 full page, 2 ImagePath, 3 protect area, 4 CexPath
  SHORT CoverageColor;  // 4    colour that marks coverage: 0 white, 1 black
  WCHAR ImagePath[kSettingsPathChars];  // 6    monochrome bitmap of the coverage
  WCHAR CexPath[kSettingsPathChars];    // 526  CE file of the coverage
  BYTE Padding1046[2];                  // 1046
  DWORD HalftoneMethod;                 // 1048 1 error diffusion, 2 threshold, 3 ordered dither
  BYTE Reserved1052[4];                 // 1052
};
static_assert(offsetof(LayerSettings, Value) == 0);
static_assert(offsetof(LayerSettings, Padding1) == 1);
static_assert(offsetof(LayerSettings, CoverageMode) == 2);
static_assert(offsetof(LayerSettings, CoverageColor) == 4);
static_assert(offsetof(LayerSettings, ImagePath) == 6);
static_assert(offsetof(LayerSettings, CexPath) == 526);
static_assert(offsetof(LayerSettings, Padding1046) == 1046);
static_assert(offsetof(LayerSettings, HalftoneMethod) == 1048);
static_assert(offsetof(LayerSettings, Reserved1052) == 1052);
static_assert(sizeof(LayerSettings) == 1056);

// The settings of one face of the card.
struct SideSettings {
  SHORT Monochrome;                             // 0    1 = the face is printed with black only
  SHORT HalftoneMode;                           // 2    method of a black-only face: 0 default, 1..3
  SHORT ColorStyle;                             // 4    index of the preset last chosen
  SHORT Brightness;                             // 6
  SHORT Contrast;                               // 8
  SHORT Saturation;                             // 10
  SHORT Sharpness;                              // 12   unsharp mask strength, 0 = off
  ColorPreset ColorPresets[3];                  // 14
  SHORT AuxFlag;                                // 38
  SHORT AuxIndex;                               // 40
  BYTE Padding42[2];                            // 42
  WCHAR AuxPath[kSettingsPathChars];            // 44
  SHORT BlackSettingsOn;                        // 564
  SHORT BlackMethodKOnlyAlt;                    // 566
  SHORT BlackMethodCmyK;                        // 568  black printed with CMY and K
  SHORT BlackMethodKOnly;                       // 570  black printed with K only
  SHORT NoBlackAreaOn[3];                       // 572
  Rect16 NoBlackAreas[3];                       // 578  areas where black never goes to K
  Rect16 BlackArea;                             // 602  area in which black may go to K
  SHORT BlackObjectText;                        // 610
  SHORT BlackObjectFigure;                      // 612
  SHORT BlackObjectColorImage;                  // 614
  SHORT BlackObjectMonoImage;                   // 616
  SHORT BlackLevelB;                            // 618  highest value that still counts as black
  SHORT BlackLevelG;                            // 620
  SHORT BlackLevelR;                            // 622
  SHORT NonTransferOn;                          // 624
  SHORT NonTransferAreaOn[5];                   // 626
  Rect16 TransferArea;                          // 636  area transferred to the card
  Rect16 NonTransferAreas[5];                   // 644  areas kept off the card
  SHORT UvPatternOn;                            // 684
  SHORT UvPatternMonoOn;                        // 686
  WCHAR UvPatternMonoPath[kSettingsPathChars];  // 688
  LONG UvPatternMonoY;                          // 1208
  LONG UvPatternMonoX;                          // 1212
  SHORT UvPatternGrayOn;                        // 1216
  WCHAR UvPatternGrayPath[kSettingsPathChars];  // 1218
  BYTE Padding1738[2];                          // 1738
  LONG UvPatternGrayY;                          // 1740
  LONG UvPatternGrayX;                          // 1744
  DWORD AuxValueA;                              // 1748
  DWORD AuxValueB;                              // 1752
  DWORD AuxValueC;                              // 1756
  DWORD ColorAllowed;                 // 1760 1 = colour is possible with the current ribbon
  LONG HalftoneParameter;             // 1764
  DWORD SpecialPanelsOn;              // 1768
  LayerSettings Layers[kLayerCount];  // 1772 indexed by LayerIndex
  DWORD ResolutionModes;              // 5996 bits 0-1 K panel, bits 8-9 Y, M, C panels
  SHORT TransferMode;                 // 6000 0 disable, 1 blank-content, 2 content-blank
  SHORT LineScreen;                   // 6002
  SHORT NonPrintMaskOn;               // 6004
  SHORT NonPrintMaskType;             // 6006 0 magnetic stripe, 1 IC, 2 IC turned, 3 user
  WCHAR NonPrintMaskPath[kSettingsPathChars];  // 6008 mask bitmap of the user-defined area
};
static_assert(offsetof(SideSettings, Monochrome) == 0);
static_assert(offsetof(SideSettings, HalftoneMode) == 2);
static_assert(offsetof(SideSettings, ColorStyle) == 4);
static_assert(offsetof(SideSettings, Brightness) == 6);
static_assert(offsetof(SideSettings, Contrast) == 8);
static_assert(offsetof(SideSettings, Saturation) == 10);
static_assert(offsetof(SideSettings, Sharpness) == 12);
static_assert(offsetof(SideSettings, ColorPresets) == 14);
static_assert(offsetof(SideSettings, AuxFlag) == 38);
static_assert(offsetof(SideSettings, AuxIndex) == 40);
static_assert(offsetof(SideSettings, Padding42) == 42);
static_assert(offsetof(SideSettings, AuxPath) == 44);
static_assert(offsetof(SideSettings, BlackSettingsOn) == 564);
static_assert(offsetof(SideSettings, BlackMethodKOnlyAlt) == 566);
static_assert(offsetof(SideSettings, BlackMethodCmyK) == 568);
static_assert(offsetof(SideSettings, BlackMethodKOnly) == 570);
static_assert(offsetof(SideSettings, NoBlackAreaOn) == 572);
static_assert(offsetof(SideSettings, NoBlackAreas) == 578);
static_assert(offsetof(SideSettings, BlackArea) == 602);
static_assert(offsetof(SideSettings, BlackObjectText) == 610);
static_assert(offsetof(SideSettings, BlackObjectFigure) == 612);
static_assert(offsetof(SideSettings, BlackObjectColorImage) == 614);
static_assert(offsetof(SideSettings, BlackObjectMonoImage) == 616);
static_assert(offsetof(SideSettings, BlackLevelB) == 618);
static_assert(offsetof(SideSettings, BlackLevelG) == 620);
static_assert(offsetof(SideSettings, BlackLevelR) == 622);
static_assert(offsetof(SideSettings, NonTransferOn) == 624);
static_assert(offsetof(SideSettings, NonTransferAreaOn) == 626);
static_assert(offsetof(SideSettings, TransferArea) == 636);
static_assert(offsetof(SideSettings, NonTransferAreas) == 644);
static_assert(offsetof(SideSettings, UvPatternOn) == 684);
static_assert(offsetof(SideSettings, UvPatternMonoOn) == 686);
static_assert(offsetof(SideSettings, UvPatternMonoPath) == 688);
static_assert(offsetof(SideSettings, UvPatternMonoY) == 1208);
static_assert(offsetof(SideSettings, UvPatternMonoX) == 1212);
static_assert(offsetof(SideSettings, UvPatternGrayOn) == 1216);
static_assert(offsetof(SideSettings, UvPatternGrayPath) == 1218);
static_assert(offsetof(SideSettings, Padding1738) == 1738);
static_assert(offsetof(SideSettings, UvPatternGrayY) == 1740);
static_assert(offsetof(SideSettings, UvPatternGrayX) == 1744);
static_assert(offsetof(SideSettings, AuxValueA) == 1748);
static_assert(offsetof(SideSettings, AuxValueB) == 1752);
static_assert(offsetof(SideSettings, AuxValueC) == 1756);
static_assert(offsetof(SideSettings, ColorAllowed) == 1760);
static_assert(offsetof(SideSettings, HalftoneParameter) == 1764);
static_assert(offsetof(SideSettings, SpecialPanelsOn) == 1768);
static_assert(offsetof(SideSettings, Layers) == 1772);
static_assert(offsetof(SideSettings, ResolutionModes) == 5996);
static_assert(offsetof(SideSettings, TransferMode) == 6000);
static_assert(offsetof(SideSettings, LineScreen) == 6002);
static_assert(offsetof(SideSettings, NonPrintMaskOn) == 6004);
static_assert(offsetof(SideSettings, NonPrintMaskType) == 6006);
static_assert(offsetof(SideSettings, NonPrintMaskPath) == 6008);
static_assert(sizeof(SideSettings) == 6528);

struct PrivateDevmode {
  DWORD Size;                // 0     kPrivateDevmodeSize
  DWORD Signature;           // 4     kPrivateDevmodeSignature
  DWORD Version;             // 8     kPrivateDevmodeVersion
  SHORT PaperSize;           // 12    paper choice index
  SHORT Duplex;              // 14    1 when the public duplex mode is on
  SHORT ColorMode;           // 16    1 monochrome job, 2 colour job
  SHORT Rotate;              // 18    faces turned by 180 degrees: 0 none, 1 front, 2 back, 3 both
  SHORT Unit;                // 20    0 inch, 1 mm, 2 pixel
  BYTE Padding22[2];         // 22
  SideSettings FrontSide;    // 24
  SideSettings BackSide;     // 6552
  SHORT Ribbon;              // 13080 RibbonType of the loaded ribbon
  SHORT ColorPrint;          // 13082
  SHORT BlackPrint;          // 13084
  SHORT TransferPrint;       // 13086
  SHORT UVPrint;             // 13088
  SHORT AdjumentmentEdge;    // 13090
  SHORT ColorQuality;        // 13092
  SHORT BlackQuality;        // 13094
  SHORT CardType;            // 13096 0 thick, 1 thin
  SHORT Balance[4];          // 13098
  SHORT UseBack;             // 13106 bit 1: single-sided on the back; bit 2: sides exchanged
  WCHAR Password[20];        // 13108
  SHORT Changed;             // 13148
  BYTE RibbonMode;           // 13150 1 = the second K panel of YMCKK serves the back
  BYTE RibbonHVal;           // 13151
  DWORD AutoRbCheck;         // 13152 1 = take the ribbon from the printer
  DWORD IsRbTypeSycn;        // 13156
  DWORD IsSmEnable;          // 13160 1 = the status monitor shows this printer
  SHORT SpcPrnSide;          // 13164
  BYTE Padding13166[2];      // 13166
  DWORD IsMnlEjectCrd;       // 13168 1 = manual card eject after the job
  BYTE Padding13172[4];      // 13172
  UINT64 PrinterRibbonMask;  // 13176 last reported by the printer
  UINT64 AllowedRibbonMask;  // 13184 ribbons that may be chosen and printed
  DWORD HasDuplexUnit;       // 13192
  DWORD OrientationLocked;   // 13196 non-zero = public orientation forced
  SHORT LockedOrientation;   // 13200 1 portrait, 2 landscape
  BYTE Padding13202[2];      // 13202
  DWORD CustomCardWidth;     // 13204 0.1 mm
  DWORD CustomCardLength;    // 13208 0.1 mm
  BYTE Reserved13212[8832];  // 13212
  DWORD PaperNameCount;      // 22044
  BYTE Reserved22048[8];     // 22048
  UINT64 SpecialPanelRibbonMask;  // 22056 ribbons that carry a special panel
  SHORT LaminatorLeft;            // 22064
  SHORT LaminatorRight;           // 22066
  SHORT LaminatorConfig;          // 22068 0 none, 1 one, 2 or 3 two
  SHORT Resolution;               // 22070 vertical resolution in dpi
  SHORT CompressData;             // 22072 1 = panel data LZO-compressed
  SHORT ColorOrder;               // 22074 0 Y, M, C; 1 C, M, Y
  DWORD DuplexOverrideOn;         // 22076 non-zero = DuplexOverride replaces the public duplex
  SHORT DuplexOverride;           // 22080
  BYTE Padding22082[6];           // 22082
};
static_assert(offsetof(PrivateDevmode, Size) == 0);
static_assert(offsetof(PrivateDevmode, Signature) == 4);
static_assert(offsetof(PrivateDevmode, Version) == 8);
static_assert(offsetof(PrivateDevmode, PaperSize) == 12);
static_assert(offsetof(PrivateDevmode, Duplex) == 14);
static_assert(offsetof(PrivateDevmode, ColorMode) == 16);
static_assert(offsetof(PrivateDevmode, Rotate) == 18);
static_assert(offsetof(PrivateDevmode, Unit) == 20);
static_assert(offsetof(PrivateDevmode, Padding22) == 22);
static_assert(offsetof(PrivateDevmode, FrontSide) == 24);
static_assert(offsetof(PrivateDevmode, BackSide) == 6552);
static_assert(offsetof(PrivateDevmode, Ribbon) == 13080);
static_assert(offsetof(PrivateDevmode, ColorPrint) == 13082);
static_assert(offsetof(PrivateDevmode, BlackPrint) == 13084);
static_assert(offsetof(PrivateDevmode, TransferPrint) == 13086);
static_assert(offsetof(PrivateDevmode, UVPrint) == 13088);
static_assert(offsetof(PrivateDevmode, AdjumentmentEdge) == 13090);
static_assert(offsetof(PrivateDevmode, ColorQuality) == 13092);
static_assert(offsetof(PrivateDevmode, BlackQuality) == 13094);
static_assert(offsetof(PrivateDevmode, CardType) == 13096);
static_assert(offsetof(PrivateDevmode, Balance) == 13098);
static_assert(offsetof(PrivateDevmode, UseBack) == 13106);
static_assert(offsetof(PrivateDevmode, Password) == 13108);
static_assert(offsetof(PrivateDevmode, Changed) == 13148);
static_assert(offsetof(PrivateDevmode, RibbonMode) == 13150);
static_assert(offsetof(PrivateDevmode, RibbonHVal) == 13151);
static_assert(offsetof(PrivateDevmode, AutoRbCheck) == 13152);
static_assert(offsetof(PrivateDevmode, IsRbTypeSycn) == 13156);
static_assert(offsetof(PrivateDevmode, IsSmEnable) == 13160);
static_assert(offsetof(PrivateDevmode, SpcPrnSide) == 13164);
static_assert(offsetof(PrivateDevmode, Padding13166) == 13166);
static_assert(offsetof(PrivateDevmode, IsMnlEjectCrd) == 13168);
static_assert(offsetof(PrivateDevmode, Padding13172) == 13172);
static_assert(offsetof(PrivateDevmode, PrinterRibbonMask) == 13176);
static_assert(offsetof(PrivateDevmode, AllowedRibbonMask) == 13184);
static_assert(offsetof(PrivateDevmode, HasDuplexUnit) == 13192);
static_assert(offsetof(PrivateDevmode, OrientationLocked) == 13196);
static_assert(offsetof(PrivateDevmode, LockedOrientation) == 13200);
static_assert(offsetof(PrivateDevmode, Padding13202) == 13202);
static_assert(offsetof(PrivateDevmode, CustomCardWidth) == 13204);
static_assert(offsetof(PrivateDevmode, CustomCardLength) == 13208);
static_assert(offsetof(PrivateDevmode, Reserved13212) == 13212);
static_assert(offsetof(PrivateDevmode, PaperNameCount) == 22044);
static_assert(offsetof(PrivateDevmode, Reserved22048) == 22048);
static_assert(offsetof(PrivateDevmode, SpecialPanelRibbonMask) == 22056);
static_assert(offsetof(PrivateDevmode, LaminatorLeft) == 22064);
static_assert(offsetof(PrivateDevmode, LaminatorRight) == 22066);
static_assert(offsetof(PrivateDevmode, LaminatorConfig) == 22068);
static_assert(offsetof(PrivateDevmode, Resolution) == 22070);
static_assert(offsetof(PrivateDevmode, CompressData) == 22072);
static_assert(offsetof(PrivateDevmode, ColorOrder) == 22074);
static_assert(offsetof(PrivateDevmode, DuplexOverrideOn) == 22076);
static_assert(offsetof(PrivateDevmode, DuplexOverride) == 22080);
static_assert(offsetof(PrivateDevmode, Padding22082) == 22082);
static_assert(sizeof(PrivateDevmode) == kPrivateDevmodeSize);

#pragma pack(pop)

// Fills the whole record with the driver's defaults. The printer handle is not used.
// S_OK, or kNullRecordError with nothing written when dm is null.
HRESULT SetPrivateDevmodeDefaults(HANDLE printer, PrivateDevmode* dm);
