#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veyra::app {

// The scripts the shell puts into its pages (sources in src/scripts/).
std::string bridgeScript(std::string_view bridgeKey, const std::vector<std::string>& origins);
std::string shellOpenScript();
std::string notificationScript(std::string_view platform);
std::string openerScript();

namespace sources {
// Written by the build from src/scripts/*.js.
extern const std::string_view kBridge;
extern const std::string_view kShellOpen;
extern const std::string_view kNotification;
extern const std::string_view kOpener;
}  // namespace sources

}  // namespace veyra::app
