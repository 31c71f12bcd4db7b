// Control ids of the black detail dialog's halftone dialog (black_detail_dialogs.rc), for its
// script, its code and its tests.
#pragma once

#define IDC_HALFTONE_METHOD_LABEL 1446
#define IDC_HALFTONE_METHOD_LIST 1442
#define IDC_HALFTONE_SOURCE_LABEL 1459
#define IDC_HALFTONE_SOURCE_IMAGE 1443
#define IDC_HALFTONE_RESULT_LABEL 1460
#define IDC_HALFTONE_RESULT_IMAGE 1444
#define IDC_HALFTONE_PARAMETER 1503
