#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.h"

namespace veyra::update {

// Where a verified package goes: on Linux the AppImage the shell was started
// from (the AppImage runtime names it in $APPIMAGE). Nothing when the shell
// does not run from an AppImage.
std::optional<std::filesystem::path> installTarget();

// Replaces `target` with `package` in one step: the bytes are written beside
// it, flushed, made executable and renamed over it. On any failure the
// target is left as it was.
Result<void> installPackage(const std::filesystem::path& target, std::string_view package);

}  // namespace veyra::update
