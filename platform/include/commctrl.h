// The common controls, under the name the code includes.
#pragma once

#include <windows.h>

#include <winplat/commctrl_base.h>
#include <winplat/commctrl_updown.h>
#include <winplat/commctrl_trackbar.h>
#include <winplat/commctrl_progress.h>
#include <winplat/commctrl_syslink.h>
#include <winplat/commctrl_treeview.h>
#include <winplat/commctrl_header.h>
#include <winplat/commctrl_listview.h>
#include <winplat/commctrl_tab.h>
