#pragma once

#include <string>

namespace veyra::app {

// Settings fixed when the executable is built (CMake cache variables).
struct BuildSettings {
  std::string identifier;     // names the per-user data folder of the web view
  std::string updateServer;   // origin of the update feed
  std::string updaterPubkey;  // base64 of the minisign public-key file; empty: updates cannot be installed
  std::string devServerUrl;   // development builds load the web client from here instead of the table
  std::string webkitExecDir;  // where the web view runtime's helper programs live
  std::string extraConnectSources;  // loopback WebSocket sources added to connect-src (local builds)
  bool testHooks = false;     // honour the VEYRA_TEST_* environment (test builds only)
};

}  // namespace veyra::app
