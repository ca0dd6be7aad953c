#pragma once

#include <string_view>

namespace veyra::app {

// The application image (PNG) compiled into the executable.
std::string_view appIconPng();

}  // namespace veyra::app
