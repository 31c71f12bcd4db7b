// The outside colour library that the format library loads for each job. No job needs its
// colour work, so every entry point accepts its arguments and reports success (0).
#include <windows.h>

#define PN820CL_EXPORT extern "C" __attribute__((visibility("default")))

PN820CL_EXPORT int InitVTQCMS(int) {
  return 0;
}
PN820CL_EXPORT int CreateVTQCMS(int) {
  return 0;
}
PN820CL_EXPORT int StartVTQCMS(int) {
  return 0;
}
PN820CL_EXPORT int StartColorAdjust(int) {
  return 0;
}
PN820CL_EXPORT int StartAdjustJob(int, int) {
  return 0;
}
PN820CL_EXPORT int VTQCMS(int, int, int, int, int) {
  return 0;
}
// Ends the colour work of an aborted page.
PN820CL_EXPORT int EndVTQCMS(int) {
  return 0;
}
