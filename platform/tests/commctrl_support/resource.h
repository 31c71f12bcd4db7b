// Ids of the common controls test dialog.
#define IDD_COMMON 200

#define IDC_TREE 1000
#define IDC_COPIES 1010
#define IDC_SPIN 1011
#define IDC_LINK 1022
#define IDC_BRIGHTNESS 1061
#define IDC_LEVEL 1062
#define IDC_PROGRESS 1063
#define IDC_LEVEL_TEXT 1064
#define IDC_STATIC -1
