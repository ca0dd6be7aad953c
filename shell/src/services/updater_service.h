#pragma once

#include <string_view>

#include "services/service.h"
#include "services/worker_threads.h"

namespace veyra::services {

// "updater": looks for a newer release in the feed, downloads its package,
// verifies the minisign signature against the configured key and installs it
// over the running AppImage. Nothing is installed unless the signature holds.
class UpdaterService final : public Service {
 public:
  std::string_view name() const override { return "updater"; }
  void attach(ServiceContext& context) override;
  void shutdown() override { workers_.stopAll(); }

 private:
  UpdaterSettings settings_;
  WorkerThreads workers_;  // last: joined before the settings its jobs read go away
};

}  // namespace veyra::services
