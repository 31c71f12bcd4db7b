// The header control.
#pragma once

#include <winplat/commctrl_base.h>
