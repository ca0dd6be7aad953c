#pragma once

#include <string>

namespace veyra::bridge {
class Bridge;
class ResourceTable;
}  // namespace veyra::bridge
namespace veyra::host {
class WebViewHost;
}

namespace veyra::core {

struct AppFacts {
  std::string version;
  std::string identifier;
  std::string shellVersion;
  std::string bundleType;  // how this build is packaged, e.g. "appimage"
};

// The host's built-in commands: app facts, page events, read-only window and
// web view queries, path helpers and resource release.
void registerCoreCommands(bridge::Bridge& bridge, bridge::ResourceTable& resources, host::WebViewHost& host,
                          AppFacts facts);

}  // namespace veyra::core
