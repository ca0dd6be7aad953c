// Process entry of the Veyra desktop shell.
#include <filesystem>
#include <string>
#include <vector>

#include "app/build_settings.h"
#include "app/shell_app.h"
#include "update/installer.h"

int main(int argc, char** argv) {
  veyra::app::BuildSettings settings;
  settings.identifier = VEYRA_APP_IDENTIFIER;
  settings.updateServer = VEYRA_UPDATE_SERVER;
  settings.updaterPubkey = VEYRA_UPDATER_PUBKEY;
  settings.devServerUrl = VEYRA_DEV_SERVER_URL;
  settings.webkitExecDir = VEYRA_WEBKIT_EXEC_DIR;
  settings.extraConnectSources = VEYRA_EXTRA_CONNECT_SOURCES;
  settings.testHooks = VEYRA_TEST_HOOKS != 0;

  // A restart runs the same program with the same arguments: the AppImage when
  // the shell came from one (an update replaces that file), else this binary.
  veyra::services::LaunchInfo launch;
  launch.argv.assign(argv, argv + argc);
  std::error_code ec;
  if (const auto appImage = veyra::update::installTarget()) {
    launch.executable = appImage->string();
  } else {
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    launch.executable = ec ? std::string(argv[0]) : self.string();
  }
  return veyra::app::run(settings, launch);
}
