// The progress common control.
#pragma once

#include <winplat/commctrl_base.h>
