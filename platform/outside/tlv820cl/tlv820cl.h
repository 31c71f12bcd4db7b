// The colour-adjustment library the plug-ins load from the driver folder (TLV820CL.dll).
//
// Adjustment of one RGB pixel by brightness b, contrast c and saturation s, each taken in
// -100..100 (values beyond are taken as the nearest end), every step rounded to the nearest
// integer and kept within 0..255:
//   saturation  v = L + (v - L) * (100 + s) / 100, L = (306 R + 601 G + 117 B) >> 10
//   contrast    v = 128 + (v - 128) * (100 + c) / 100
//   brightness  v = v + b * 255 / 100
// Values of 0 leave a pixel unchanged; -100 saturation makes it grey, -100 contrast makes it
// mid grey (128), +100 brightness white.
#pragma once

#include <windows.h>

#define TLV820CL_EXPORT extern "C" __attribute__((visibility("default")))

// Adjusts `count` pixels of R, G, B in place.
TLV820CL_EXPORT void ColorAdjustmentN(BYTE* rgb, int count, signed char brightness,
                                      signed char contrast, signed char saturation);
// Adjusts `count` grey bytes in place by brightness and contrast, as above.
TLV820CL_EXPORT void GrayAdjustmentN(BYTE* gray, int count, signed char brightness,
                                     signed char contrast);
// Maps `count` grey bytes through a curve of 256 entries.
TLV820CL_EXPORT void GrayAdjustmentTRC(BYTE* gray, int count, const BYTE* curve);
// TRUE when the file is an ICC profile of an RGB device that Little CMS 2 can open.
TLV820CL_EXPORT BOOL IsCorrectICCProfile(LPCSTR path);
// A transform from sRGB to the RGB profile in the file, for ApplyRGBProfile; null when the
// profile cannot be used. The caller ends it with EndRGBProfile.
TLV820CL_EXPORT HANDLE StartRGBProfile(LPCSTR path);
// Transforms `count` pixels of R, G, B in place; FALSE without a transform.
TLV820CL_EXPORT BOOL ApplyRGBProfile(HANDLE transform, BYTE* rgb, int count);
TLV820CL_EXPORT void EndRGBProfile(HANDLE transform);
