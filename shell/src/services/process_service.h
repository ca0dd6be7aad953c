#pragma once

#include <string>
#include <vector>

#include "services/service.h"

namespace veyra::services {

// How this process was started, so a restart can repeat it.
struct LaunchInfo {
  std::string executable;         // the program to run again (the AppImage when there is one)
  std::vector<std::string> argv;  // the original arguments, argv[0] included
};

// "process": ends the process, or ends it and starts it again with the same arguments.
class ProcessService final : public Service {
 public:
  explicit ProcessService(LaunchInfo launch) : launch_(std::move(launch)) {}
  std::string_view name() const override { return "process"; }
  void attach(ServiceContext& context) override;

 private:
  LaunchInfo launch_;
};

}  // namespace veyra::services
