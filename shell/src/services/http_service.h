#pragma once

#include <string_view>

#include "services/service.h"
#include "services/worker_threads.h"

namespace veyra::services {

// "http": requests outside the web view's network stack, http and https only,
// run on worker threads and cancellable.
//   fetch { clientConfig: { method, url, headers, data, connectTimeout, maxRedirections } } → rid
//   fetch_send { rid } → { status, statusText, url, headers, rid }
//   fetch_read_body { rid } → base64 of the body
//   fetch_cancel { rid }, fetch_cancel_body { rid }
class HttpService final : public Service {
 public:
  std::string_view name() const override { return "http"; }
  void attach(ServiceContext& context) override;
  void shutdown() override { workers_.stopAll(); }

 private:
  WorkerThreads workers_;
};

}  // namespace veyra::services
