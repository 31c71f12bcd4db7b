// The list view control.
#pragma once

#include <winplat/commctrl_base.h>
