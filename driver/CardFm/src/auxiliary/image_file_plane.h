// Loads an image file into a byte plane through the imaging kit. No print path uses it.
#pragma once

#include <windows.h>

// Copies the red component of each pixel of the bitmap file at path (255 minus it when invert
// is set) into plane, width x height bytes, placed as layer_panels::PlaceImage places an
// image: centred or turned by a quarter turn, the image's bottom row on the plane's last row.
// Bytes the image does not cover keep their values. 1 when placed; 0, with the plane
// unchanged, for a null path or plane, an empty plane, or a file the kit cannot load.
int LoadImageFileToPlane(LPCWSTR path, BYTE* plane, UINT32 width, UINT32 height, bool invert);
