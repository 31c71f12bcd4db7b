// Readable names for the parameters of the layer's tests: a case's name in CTest and in
// GoogleTest's messages.
#pragma once

#include "printercomm/printer_port.h"
#include "v820sim/printer.h"

#include <ostream>
#include <string>

namespace printercomm::testing {

inline std::string FaultName(v820sim::Fault fault) {
  switch (fault) {
    case v820sim::Fault::None:
      return "None";
    case v820sim::Fault::Silent:
      return "Silent";
    case v820sim::Fault::Late:
      return "Late";
    case v820sim::Fault::Short:
      return "Short";
    case v820sim::Fault::Garbage:
      return "Garbage";
    case v820sim::Fault::Busy:
      return "Busy";
    case v820sim::Fault::Split:
      return "Split";
    case v820sim::Fault::Drop:
      return "Drop";
  }
  return "Fault" + std::to_string(static_cast<int>(fault));
}

inline std::string PortKindName(PortKind kind) {
  switch (kind) {
    case PortKindNone:
      return "None";
    case PortKindUsb:
      return "Usb";
    case PortKindLpt:
      return "Lpt";
    case PortKindCom:
      return "Com";
    case PortKindTcpIp:
      return "TcpIp";
    case PortKindHid:
      return "Hid";
  }
  return "PortKind" + std::to_string(static_cast<int>(kind));
}

}  // namespace printercomm::testing

// Found by argument-dependent lookup, so they live in the namespaces of their types.
namespace v820sim {
inline void PrintTo(Fault fault, std::ostream* out) {
  *out << printercomm::testing::FaultName(fault);
}
}  // namespace v820sim

namespace printercomm {
inline void PrintTo(PortKind kind, std::ostream* out) { *out << testing::PortKindName(kind); }
}  // namespace printercomm
