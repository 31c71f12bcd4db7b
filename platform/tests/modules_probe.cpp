/*
 * Holds shared state in function-local statics, built on first use.
 */
#include "modules_probe.h"

std::vector<DllEvent>& DllEvents() {
  static std::vector<DllEvent> events;
  return events;
}

bool& RefuseAttach() {
  static bool refuse = false;
  return refuse;
}
