#pragma once

#include <string>

#include "services/service.h"

namespace veyra::services {

// "shell": opens mail, telephone and web addresses in the system's default
// handler; its page script is link interception A.
class ShellOpenService final : public Service {
 public:
  explicit ShellOpenService(std::string script) : script_(std::move(script)) {}
  std::string_view name() const override { return "shell"; }
  std::string pageScript() const override { return script_; }
  void attach(ServiceContext& context) override;

 private:
  std::string script_;
};

}  // namespace veyra::services
