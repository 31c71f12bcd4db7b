// Files, folders, paths and the system folders of the simulated machine.
#pragma once

#include <winplat/types.h>
