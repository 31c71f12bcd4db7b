// Resource ids of TLV820RC.dll, shared by its script and the user-interface plug-in. The
// control ids of each page and dialog are in a header of its own beside this one.
#pragma once

// The pages' manifest (the version-6 common controls).
#define IDR_PAGE_MANIFEST 2

// Page templates.
#define IDD_CARD_RIBBON_PAGE 1107
#define IDD_GRAPHICS_PAGE 1108
#define IDD_GRAPHICS_BACK_PAGE 1142
#define IDD_MAINTENANCE_PAGE 1133
#define IDD_UTILITY_PAGE 1140

// The "Card && Ribbon" page's dialogs: unit, version (its banner and strings), card size.
#define IDD_UNIT_DIALOG 1131
#define IDD_VERSION_DIALOG 1151
#define IDB_VERSION_BANNER 1152
#define IDS_PRINTER_DRIVER 130
#define IDS_VERSION_LABEL 141
#define IDD_CARD_SIZE_EDITOR 1182

// The Maintenance page's print test dialog and its System Information page.
#define IDD_PRINT_TEST 1134
#define IDD_SYSTEM_INFO 1157

// The document pages' banner (180 x 500), and the picture control that shows it.
#define IDB_PAGE_BANNER 113
#define IDC_PAGE_BANNER 113

// Strings: the pages' titles and the display names of the core driver's resource feature,
// its option and of any keyword the plug-in does not know.
#define IDS_CARD_RIBBON_TITLE 100
#define IDS_GRAPHICS_TITLE 101
#define IDS_GRAPHICS_BACK_TITLE 102
#define IDS_MAINTENANCE_TITLE 104
#define IDS_UTILITY_TITLE 105
#define IDS_RESOURCE_FEATURE 106
#define IDS_RESOURCE_OPTION 108
#define IDS_UNKNOWN_NAME 113

// Icons of the Utility page (256 x 256): normal, pressed, network connection.
#define IDI_HIDDEN1_NORMAL 1162
#define IDI_FIRMWARE_NORMAL 1163
#define IDI_HIDDEN2_NORMAL 1164
#define IDI_HIDDEN1_PRESSED 1173
#define IDI_FIRMWARE_NETWORK 1175
#define IDI_FIRMWARE_PRESSED 1176
#define IDI_HIDDEN2_PRESSED 1179

// The "Graphics" pages: their sample photograph in colour and in grey (190 x 160, 8 bits), and
// the black detail dialog's unit names and its warning's caption and text.
#define IDB_SAMPLE_COLOUR 1154
#define IDB_SAMPLE_GREY 1155
#define IDS_UNIT_INCH 115
#define IDS_UNIT_MM 116
#define IDS_UNIT_PIXEL 117
#define IDS_VALUE_WARNING_TITLE 118
#define IDS_VALUE_WARNING_TEXT 124
// The Graphics pages' resolution and protected area dialogs, and the card pictures (PNG,
// 244 x 152) of the protected area: magnetic stripe, blank, contact chip, chip turned.
#define IDD_RESOLUTION_DIALOG 1183
#define IDD_PROTECTED_AREA_DIALOG 1184
#define IDP_CARD_STRIPE 1231
#define IDP_CARD_BLANK 1232
#define IDP_CARD_CHIP 1233
#define IDP_CARD_CHIP_TURNED 1234

// The black detail dialog and the halftone dialog it opens; the halftone dialog's pictures
// (190 x 160): the source (8 bits) and what error diffusion, the threshold and the ordered
// dither print of it (1 bit).
#define IDD_BLACK_DETAIL 1132
#define IDD_HALFTONE 1180
#define IDB_HALFTONE_SOURCE 1117
#define IDB_HALFTONE_DIFFUSION 1183
#define IDB_HALFTONE_THRESHOLD 1184
#define IDB_HALFTONE_DITHER 1185
// The layer pages of the "Watermarks Setting" sheet (watermarks_pages.rc): their template and
// their titles.
#define IDD_LAYER_PAGE 1181
#define IDS_H_LAYER_TITLE 143
#define IDS_I_LAYER_TITLE 144
#define IDS_S_LAYER_TITLE 145
#define IDS_F_LAYER_TITLE 146
// Icons of the Maintenance page (256 x 256): normal, pressed, network connection.
#define IDI_PRINTER_INFO_NORMAL 1159
#define IDI_TEST_PRINT_NORMAL 1161
#define IDI_PRINTER_INFO_PRESSED 1167
#define IDI_TEST_PRINT_PRESSED 1170
#define IDI_PRINTER_SETTING_PRESSED 1187
#define IDI_PRINTER_SETTING_NORMAL 1188
#define IDI_PRINTER_SETTING_NETWORK 1209
