// Control ids of the layer pages of the "Watermarks Setting" sheet (watermarks_pages.rc), for its
// script, its code and its tests.
#pragma once

#define IDC_LAYER_COVERAGE_LABEL 1170
#define IDC_LAYER_COVERAGE_LIST 1492
#define IDC_LAYER_COLOR_LABEL 1172
#define IDC_LAYER_COLOR_LIST 1493
#define IDC_LAYER_VALUE_LABEL 1169
#define IDC_LAYER_VALUE 1012
#define IDC_LAYER_VALUE_RANGE 1171
#define IDC_LAYER_HALFTONE_LABEL 1174
#define IDC_LAYER_HALFTONE_LIST 1494
#define IDC_LAYER_PATH_LABEL 1173
#define IDC_LAYER_PATH 1495
#define IDC_LAYER_BROWSE 1496
#define IDC_LAYER_CLEAR 1501
#define IDC_LAYER_OUTPUT_GROUP 1497
#define IDC_LAYER_PREVIEW 1502

// Hidden buttons.
#define IDC_LAYER_OK 1498
#define IDC_LAYER_CANCEL 1499
#define IDC_LAYER_HIDDEN_BUTTON 1500
