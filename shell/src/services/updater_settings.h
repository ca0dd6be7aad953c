#pragma once

#include <optional>
#include <string>

#include "update/minisign.h"

namespace veyra::services {

// The updater's part of the built-in configuration.
struct UpdaterSettings {
  bool active = true;
  std::string endpoint;                    // the feed's latest.json
  std::optional<update::MinisignKey> key;  // packages must be signed with it
  std::string target;                      // the feed's name for this build, e.g. "linux-x86_64"
  std::string currentVersion;
};

}  // namespace veyra::services
