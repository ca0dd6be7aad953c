/*
 * Checks that the WebKitGTK helper programs exist in a configured folder and are executable, and
 * writes the dialog text shown when one is missing.
 */
#include "app/runtime_check.h"

#include <unistd.h>

namespace veyra::app {

std::optional<std::string> missingWebViewRuntime(const std::string& execDir) {
  if (execDir.empty()) return std::nullopt;  // unknown at build time: let WebKit find its helpers
  // WebKitWebProcess is checked first, so when both programs are missing only its path is
  // reported.
  for (const char* program : {"WebKitWebProcess", "WebKitNetworkProcess"}) {
    const std::string path = execDir + "/" + program;
    // access with X_OK fails when the file is missing or the current user may not execute it.
    if (access(path.c_str(), X_OK) != 0) return path;
  }
  return std::nullopt;
}

std::string missingRuntimeMessage(const std::string& missing) {
  return "Veyra cannot find the WebKitGTK web view runtime (" + missing +
         " is missing).\n\nThe runtime must be installed for Veyra to run: install the package "
         "\"libwebkit2gtk-4.1-0\" with your system's package manager. It can also be downloaded from "
         "https://webkitgtk.org/.";
}

}  // namespace veyra::app
