// Control ids of the version dialog (card_dialogs.rc), for its script, its code and its tests.
#pragma once

#define IDC_VERSION_BANNER 113
#define IDC_VERSION_DRIVER 1265
#define IDC_VERSION_NUMBER 1266
