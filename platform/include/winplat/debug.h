// Debugger output.
#pragma once

#include <winplat/types.h>
