#pragma once

#include "services/service.h"

namespace veyra::services {

// The mobile build's slot ("veyra-ios-shell"): no script and no commands on
// the desktop; it is registered so the order of services stays the same.
class IosShellService final : public Service {
 public:
  std::string_view name() const override { return "veyra-ios-shell"; }
};

}  // namespace veyra::services
