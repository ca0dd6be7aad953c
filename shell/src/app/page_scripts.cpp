/*
 * Produces the scripts the shell injects into its pages. It fills placeholder tokens in
 * build-generated JavaScript sources with per-launch values: the bridge key, the allowed origins
 * as JSON text, and the platform name.
 */
#include "app/page_scripts.h"

#include "common/json.h"

namespace veyra::app {
namespace {

std::string replaced(std::string_view source, std::string_view token, std::string_view value) {
  std::string out(source);
  // The search resumes after the inserted value, so a value that contains the token is not
  // replaced again. For example, replacing "@@X@@" with "1" turns "a@@X@@b@@X@@" into "a1b1".
  for (std::size_t at = out.find(token); at != std::string::npos; at = out.find(token, at + value.size())) {
    out.replace(at, token.size(), value);
  }
  return out;
}

}  // namespace

std::string bridgeScript(std::string_view bridgeKey, const std::vector<std::string>& origins) {
  return replaced(replaced(sources::kBridge, "@@BRIDGE_KEY@@", bridgeKey), "@@ORIGINS@@", toJsonText(Json(origins)));
}

std::string shellOpenScript() { return std::string(sources::kShellOpen); }

std::string notificationScript(std::string_view platform) {
  return replaced(sources::kNotification, "@@PLATFORM@@", platform);
}

std::string openerScript() { return std::string(sources::kOpener); }

}  // namespace veyra::app
