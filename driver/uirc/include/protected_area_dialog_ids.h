// Control ids of the Graphics pages' protected area dialog (protected_area_dialogs.rc), for its
// script, its code and its tests.
#pragma once

#define IDC_PROTECTED_PRINT_ALL 1527
#define IDC_PROTECTED_BLOCK 1528
#define IDC_PROTECTED_MASK_LIST 1521
#define IDC_PROTECTED_PATH 1530
#define IDC_PROTECTED_BROWSE 1529
#define IDC_PROTECTED_CLEAR 1531
#define IDC_PROTECTED_OUTPUT_GROUP 1497
#define IDC_PROTECTED_PREVIEW 1502
#define IDC_PROTECTED_APPLY 1500
#define IDC_PROTECTED_OK 1498
#define IDC_PROTECTED_CANCEL 1499
