// Included by mingw-w64's winddi.h; the package uses none of its Direct3D driver types.
#pragma once
