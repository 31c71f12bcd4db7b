// Ids of the test dialogs' resource script.
#define IDD_CONTROLS 100
#define IDD_NESTED 101
#define IDD_NO_CANCEL 102
#define IDD_PLAIN_FONT 103

#define IDC_NAME 1000
#define IDC_NUMBER 1001
#define IDC_PASSWORD 1002
#define IDC_NOTES 1003
#define IDC_READONLY 1004
#define IDC_KIND 1005
#define IDC_FREE 1006
#define IDC_ITEMS 1007
#define IDC_SHOW 1008
#define IDC_MANUAL 1009
// The three radio buttons need consecutive ids in this order: CheckRadioButton is given IDC_FAST
// and IDC_SLOW as the ends of the group, and an id placed between them would be treated as part of
// it.
#define IDC_FAST 1010
#define IDC_NORMAL 1011
#define IDC_SLOW 1012
#define IDC_SCROLL 1013
#define IDC_PICTURE 1014
#define IDC_OWNERDRAWN 1015
#define IDC_APPLY 1016
#define IDC_LABEL 1017
#define IDC_RIGHT 1018
#define IDC_SPEED 1019
#define IDC_OPEN 1020
#define IDC_HIDDEN 1021
