// The fake UI plug-in's resource ids.
#pragma once

#define IDD_FAKE_DOCUMENT 300
#define IDD_FAKE_DEVICE 301
#define IDC_FAKE_CHECK 1001
