#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace veyra::app {

// The application image (PNG) compiled into the executable.
std::string_view appIconPng();

// Puts the image into `directory` as "veyra.png", where the tray host and the
// notification server (which read icons from files) find it, and returns the
// file's path. An existing file is kept only when it holds the same bytes.
Result<std::string> writeIconFile(const std::filesystem::path& directory, std::string_view png);

}  // namespace veyra::app
