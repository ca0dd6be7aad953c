#pragma once

#include <optional>
#include <string>

namespace veyra::app {

// The web view runtime is the WebKitGTK library plus its helper programs; the
// library is linked, the helpers are looked up here. Returns the missing
// program's path, or nothing when the runtime is complete.
std::optional<std::string> missingWebViewRuntime(const std::string& execDir);

// The message of the missing-runtime dialog.
std::string missingRuntimeMessage(const std::string& missing);

}  // namespace veyra::app
