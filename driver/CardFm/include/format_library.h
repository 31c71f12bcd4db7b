// The format library's interface (TLV820FM.dll): ten calls with C linkage. A caller binds them
// by name with GetProcAddress through the PFN_ types, or links them directly.
#pragma once

#include <windows.h>

#include "job_records.h"

#if defined(TLV820FM_BUILDING)
#define FM_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define FM_EXPORT extern "C"
#endif

FM_EXPORT int ZStartJob();
FM_EXPORT int ZStartDoc(const DocSettings* doc, HANDLE printer, HANDLE reserved);
FM_EXPORT int ZStartPage(const PageSettings* page);
// rows: rowCount rows of the page from firstRow on, SourceStride pixels apart; objectMap: the
// matching ObjectMap rows. reserved is not used (callers pass null).
FM_EXPORT int ZOutputStrip(const BYTE* rows, UINT32 firstRow, UINT32 rowCount,
                           const BYTE* objectMap, void* reserved);
FM_EXPORT int ZEndPage(int lastPage);
FM_EXPORT int ZEndDoc();
FM_EXPORT int ZEndJob();
FM_EXPORT int ZAbortJob();
FM_EXPORT int ZGetLastError();
FM_EXPORT int UnsharpMaskImg(int width, UINT32 height, int bitsPerPixel, UINT32 rowLength,
                             const BYTE* image, UINT32 length, HGLOBAL* result,
                             int* resultLength, float radius, float amount);

typedef int (*PFN_ZStartJob)();
typedef int (*PFN_ZStartDoc)(const DocSettings*, HANDLE, HANDLE);
typedef int (*PFN_ZStartPage)(const PageSettings*);
typedef int (*PFN_ZOutputStrip)(const BYTE*, UINT32, UINT32, const BYTE*, void*);
typedef int (*PFN_ZEndPage)(int);
typedef int (*PFN_ZEndDoc)();
typedef int (*PFN_ZEndJob)();
typedef int (*PFN_ZAbortJob)();
typedef int (*PFN_ZGetLastError)();
typedef int (*PFN_UnsharpMaskImg)(int, UINT32, int, UINT32, const BYTE*, UINT32, HGLOBAL*, int*,
                                  float, float);
