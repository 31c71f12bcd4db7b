#include "parameter_model.h"

const ParameterGroupBlock& ParameterModel::Group(uint16_t code) const {
  static const ParameterGroupBlock kUnread{};
  auto found = groups.find(code);
  return found == groups.end() ? kUnread : found->second;
}
