// The tab control.
#pragma once

#include <winplat/commctrl_base.h>
