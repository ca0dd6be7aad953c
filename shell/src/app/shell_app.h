#pragma once

#include "app/build_settings.h"
#include "services/process_service.h"

namespace veyra::app {

// The shell's run operation: registers the services, builds the configuration
// on its own thread, builds the application and runs its event loop. Returns
// the process exit status; start-up failures end the process with status 101.
int run(const BuildSettings& settings, const services::LaunchInfo& launch);

}  // namespace veyra::app
