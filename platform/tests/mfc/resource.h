// Ids of the MFC test program's resources.
#define IDD_MFC_MAIN 100
#define IDD_MFC_SMALL 101
#define IDD_MFC_LISTS 102
#define IDS_SOCKETS_FAILED 103
#define IDC_NAME 1000
#define IDC_COUNT 1001
#define IDC_SIZE 1002
#define IDC_SHOW 1003
// DDX_Radio is given this first speed button and counts from it, so a value of 2 is IDC_SLOW.
#define IDC_FAST 1004
#define IDC_NORMAL 1005
#define IDC_SLOW 1006
#define IDC_KIND 1007
#define IDC_PRESS 1008
#define IDC_STATUS 1009
#define IDC_ITEMS 1010
#define IDC_LIST 1011
#define IDC_TREE 1012
