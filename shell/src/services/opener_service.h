#pragma once

#include <string>

#include "services/service.h"

namespace veyra::services {

// "opener": opens a URL in the system's default handler and shows files in the
// file manager; its page script is link interception B.
class OpenerService final : public Service {
 public:
  explicit OpenerService(std::string script) : script_(std::move(script)) {}
  std::string_view name() const override { return "opener"; }
  std::string pageScript() const override { return script_; }
  void attach(ServiceContext& context) override;

 private:
  std::string script_;
};

}  // namespace veyra::services
