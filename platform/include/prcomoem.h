// The printer core's plug-in interfaces are the package's own declarations, the same for the
// stand-in and Windows (whose SDK for applications lacks them).
#pragma once

#include "../../win32/include/prcomoem.h"
