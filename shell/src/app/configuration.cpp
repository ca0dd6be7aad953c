/*
 * Turns the compile-time BuildSettings into a validated ShellConfiguration. It checks the
 * identifier and picks the start page from a development server or the embedded scheme. It widens
 * the content security policy with loopback WebSocket sources and sets the updater's endpoint and
 * key. Test builds first let VEYRA_TEST_* variables override several of these values. Any invalid
 * setting returns a failure that names the value, in place of a configuration.
 */
#include "app/configuration.h"

#include <glib.h>

#include <cctype>
#include <cstdlib>

#include "app/app_icon.h"
#include "app/app_record.h"
#include "common/url.h"
#include "embed/csp.h"
#include "update/minisign.h"

namespace veyra::app {
namespace {

// An unset variable and one set to the empty string both count as absent.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// The identifier needs at least one dot, no leading or trailing dot, and only letters, digits,
// '.', '-' and '_'. For example, "org.example.app" passes, while "veyra" and ".app" fail.
bool isReverseDomain(const std::string& id) {
  if (id.empty() || id.find('.') == std::string::npos || id.front() == '.' || id.back() == '.') return false;
  for (const char c : id) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
  }
  return true;
}

}  // namespace

Result<ShellConfiguration> buildConfiguration(const BuildSettings& settings) {
  ShellConfiguration config;
  std::string updateServer = settings.updateServer;
  std::string pubkey = settings.updaterPubkey;
  // The overrides are read before validation, so they pass through the same checks as the built-in
  // values.
  if (settings.testHooks) {
    config.test.openerLog = env("VEYRA_TEST_OPENER_LOG");
    config.test.startPath = env("VEYRA_TEST_START_PATH");
    config.test.dismissDialogs = env("VEYRA_TEST_DISMISS_DIALOGS").has_value();
    config.test.consoleToStdout = env("VEYRA_TEST_CONSOLE").has_value();
    if (auto server = env("VEYRA_TEST_UPDATE_SERVER")) updateServer = *server;
    if (auto key = env("VEYRA_TEST_UPDATER_PUBKEY")) pubkey = *key;
  }

  // The identifier becomes a folder name under the user data and cache directories (see the end of
  // this function), so it is checked before anything uses it.
  if (!isReverseDomain(settings.identifier)) {
    return fail("the application identifier \"" + settings.identifier + "\" is not a reverse-domain name");
  }
  config.app = {std::string(kProductName), std::string(kVersion), std::string(kDescription), settings.identifier};

  config.window.label = "main";
  config.window.title = std::string(kProductName);
  config.window.width = 1280;
  config.window.height = 800;
  config.window.minWidth = 800;
  config.window.minHeight = 600;
  config.window.iconPng = std::string(appIconPng());

  config.development = !settings.devServerUrl.empty();
  if (config.development) {
    if (!isHttpUrl(settings.devServerUrl)) {
      return fail("the development server \"" + settings.devServerUrl + "\" is not an http(s) URL");
    }
    // The URL ends in exactly one slash; its origin is the only one the bridge accepts in
    // development.
    config.startUrl = withoutTrailingSlash(settings.devServerUrl) + "/";
    config.origins = {originOf(config.startUrl)};
  } else {
    config.startUrl = std::string(kStartPage);
    config.origins = {std::string(kOrigin)};
    if (config.test.startPath) config.startUrl = std::string(kOrigin) + *config.test.startPath;
  }

  std::vector<std::string> connectSources;
  for (std::size_t start = 0; start < settings.extraConnectSources.size();) {
    std::size_t end = settings.extraConnectSources.find_first_of(" ,", start);
    if (end == std::string::npos) end = settings.extraConnectSources.size();
    if (end > start) {
      std::string source = settings.extraConnectSources.substr(start, end - start);
      // Only the demo's loopback services may be added: anything else would widen what every page may reach.
      if (!embed::isLoopbackWebSocketSource(source)) {
        return fail("the extra connect source \"" + source + "\" is not a loopback WebSocket address");
      }
      connectSources.push_back(std::move(source));
    }
    start = end + 1;
  }
  // Without extra sources, the built-in policy is used unchanged.
  config.contentSecurityPolicy = connectSources.empty()
                                     ? std::string(embed::kContentSecurityPolicy)
                                     : embed::withDirectiveSources(embed::kContentSecurityPolicy, "connect-src", connectSources);
  config.files = &embed::embeddedFiles();
  // The start page must exist in the embedded table even in development builds, which do not serve
  // from it.
  if (config.files->find("/index.html") == nullptr) return fail("the embedded files have no /index.html");

  config.updater.currentVersion = std::string(kVersion);
  config.updater.target = std::string(kUpdateTarget);
  updateServer = withoutTrailingSlash(updateServer);
  if (!updateServer.empty()) {
    if (!isHttpUrl(updateServer)) return fail("the update server \"" + updateServer + "\" is not an http(s) URL");
    config.updater.endpoint = updateServer + std::string(kUpdateFeedPath);
  }
  // The updater is active only when a server is configured. The key is handled on its own, and an
  // empty key leaves it unset.
  config.updater.active = !config.updater.endpoint.empty();
  if (!pubkey.empty()) {
    auto key = update::parseMinisignKeySetting(pubkey);
    if (!key) return fail(key.error().message);
    config.updater.key = key.value();
  }

  config.webkitExecDir = settings.webkitExecDir;
  if (settings.testHooks) {
    if (auto dir = env("VEYRA_TEST_WEBKIT_EXEC_DIR")) config.webkitExecDir = *dir;
  }
  // g_get_user_data_dir and g_get_user_cache_dir follow the XDG base directory rules.
  config.dataDirectory = std::string(g_get_user_data_dir()) + "/" + settings.identifier;
  config.cacheDirectory = std::string(g_get_user_cache_dir()) + "/" + settings.identifier;
  return config;
}

}  // namespace veyra::app
