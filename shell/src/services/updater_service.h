#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/service.h"
#include "services/worker_threads.h"

namespace veyra::services {

// "updater": looks for a newer release in the feed, downloads its package,
// verifies the minisign signature against the configured key and installs it
// over the running AppImage. Nothing is installed unless the signature holds.
class UpdaterService final : public Service {
 public:
  UpdaterService();
  ~UpdaterService() override;
  std::string_view name() const override { return "updater"; }
  void attach(ServiceContext& context) override;
  void shutdown() override { workers_->stopAll(); }

 private:
  UpdaterSettings settings_;
  std::unique_ptr<WorkerThreads> workers_;
};

}  // namespace veyra::services
