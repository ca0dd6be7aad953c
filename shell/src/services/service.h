#pragma once

#include <string>
#include <string_view>

#include "services/updater_settings.h"

namespace veyra::bridge {
class Bridge;
class ResourceTable;
}  // namespace veyra::bridge

namespace veyra::host {
class WebViewHost;
}

namespace veyra::services {

class SystemOpener;

// What a service may use once the application is built.
struct ServiceContext {
  bridge::Bridge& bridge;
  bridge::ResourceTable& resources;
  host::WebViewHost& host;
  SystemOpener& opener;
  const UpdaterSettings& updater;
  std::string appName;   // the product name shown to users
  std::string appId;     // the application identifier
  std::string iconFile;  // the application image as a file the desktop can read
};

// A native service offered to the page. Services are registered at start in
// a fixed order; that order is the order of their page scripts.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view name() const = 0;
  // Script injected into every page after the bridge, or empty.
  virtual std::string pageScript() const { return {}; }
  // Registers the service's commands with the bridge.
  virtual void attach(ServiceContext&) {}
  // Stops background work; called when the event loop has ended, while
  // everything given in attach() still exists.
  virtual void shutdown() {}
};

}  // namespace veyra::services
