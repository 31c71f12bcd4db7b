// Global, local and heap memory.
#pragma once

#include <winplat/types.h>
