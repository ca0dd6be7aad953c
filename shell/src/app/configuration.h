#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/build_settings.h"
#include "bridge/permissions.h"
#include "common/result.h"
#include "embed/embedded_table.h"
#include "host/web_view_host.h"
#include "services/updater_settings.h"

namespace veyra::app {

struct AppRecord {
  std::string productName;
  std::string version;
  std::string description;
  std::string identifier;
};

// Settings for tests, honoured only by test builds.
struct TestHooks {
  std::optional<std::string> openerLog;  // record opened addresses instead of opening them
  std::optional<std::string> startPath;  // path (and query) of the start page
  bool dismissDialogs = false;
  bool consoleToStdout = false;
};

// The shell's built-in configuration.
struct ShellConfiguration {
  AppRecord app;
  host::WindowSettings window;
  std::string startUrl;
  std::vector<std::string> origins;  // whose top-level documents get the bridge
  bool development = false;
  std::string contentSecurityPolicy;
  const embed::EmbeddedTable* files = nullptr;
  bridge::PermissionTable permissions = bridge::PermissionTable::forMainWindow();
  services::UpdaterSettings updater;
  std::string webkitExecDir;
  std::string dataDirectory, cacheDirectory;
  TestHooks test;
};

// Builds the configuration from the build settings (and, in test builds, the
// VEYRA_TEST_* environment). Fails on a setting that cannot work.
Result<ShellConfiguration> buildConfiguration(const BuildSettings& settings);

}  // namespace veyra::app
