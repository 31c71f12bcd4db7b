// Wide and narrow string functions of the Windows API, with the Windows meaning of %s.
#pragma once

#include <winplat/types.h>
