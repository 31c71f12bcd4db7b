// Which deliverable this copy of the communication layer is compiled into. The layer is a
// static library built once per variant; the few places where the deliverables' forms
// differ test kVariant.
#pragma once

namespace printercomm {

enum class Variant { Utility, StatusMonitor, PlugIn };

#if defined(PRINTERCOMM_VARIANT_UTILITY)
inline constexpr Variant kVariant = Variant::Utility;
#elif defined(PRINTERCOMM_VARIANT_STATUS_MONITOR)
inline constexpr Variant kVariant = Variant::StatusMonitor;
#elif defined(PRINTERCOMM_VARIANT_PLUGIN)
inline constexpr Variant kVariant = Variant::PlugIn;
#else
#error "build the communication layer through one of its variant targets"
#endif

}  // namespace printercomm
