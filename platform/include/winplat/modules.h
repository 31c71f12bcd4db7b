// Loading libraries by name, resolving their exports, DllMain.
#pragma once

#include <winplat/types.h>
