// The registry of the simulated machine.
#pragma once

#include <winplat/types.h>
