// Ids of the test sheet's pages and their controls.
#pragma once

#define IDD_GENERAL 101
#define IDD_ADVANCED 102

#define IDS_ADVANCED_TITLE 201

#define IDC_NAME 1001
#define IDC_REFUSE 1002
#define IDC_SPEED 1003
#define IDC_LABEL 1004
#define IDC_FAST 1005
#define IDC_SLOW 1006
