#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/result.h"

namespace veyra::services {

// Hands addresses and files to the desktop: the user's default handlers, the
// file manager. No command line is ever built from what the page sends.
class SystemOpener {
 public:
  using Done = std::function<void(Result<void>)>;
  virtual ~SystemOpener() = default;
  virtual void openUri(const std::string& uri, Done done) = 0;
  virtual void revealInFolder(const std::filesystem::path& path, Done done) = 0;
};

// The desktop's own handlers, through GIO and the file manager's D-Bus interface.
std::unique_ptr<SystemOpener> makeDesktopOpener();

// Test stand-in: appends every request as one line to `logFile` and opens nothing.
std::unique_ptr<SystemOpener> makeRecordingOpener(std::filesystem::path logFile);

}  // namespace veyra::services
