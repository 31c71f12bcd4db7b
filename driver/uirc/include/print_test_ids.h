// Control ids of the Maintenance page's print test dialog (maintenance_dialogs.rc), for its script,
// its code and its tests.
#pragma once

#define IDC_PRINT_TEST_TEXT 1512
#define IDC_PRINT_TEST_CARD 1522
#define IDC_PRINT_TEST_TECHNOLOGICAL_CARD 1523
