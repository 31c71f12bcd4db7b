// The up-down control.
#pragma once

#include <winplat/commctrl_base.h>
