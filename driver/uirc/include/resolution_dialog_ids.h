// Control ids of the Graphics pages' resolution dialog (protected_area_dialogs.rc), for its script,
// its code and its tests.
#pragma once

#define IDC_RESOLUTION_YMC_LABEL 1525
#define IDC_RESOLUTION_YMC_LIST 1522
#define IDC_RESOLUTION_K_LABEL 1526
#define IDC_RESOLUTION_K_LIST 1521
