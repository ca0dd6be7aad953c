/*
 * Fixed identity of the desktop build: the product name, the version from the VEYRA_VERSION build
 * definition, and the custom scheme and origin that serve the embedded pages.
 */
#pragma once

#include <string_view>

namespace veyra::app {

inline constexpr std::string_view kProductName = "Veyra";
inline constexpr std::string_view kVersion = VEYRA_VERSION;
inline constexpr std::string_view kDescription = "Veyra - Secure Matrix Messenger";
inline constexpr std::string_view kPlatform = "linux";
// The update feed's name for this build's packages.
inline constexpr std::string_view kUpdateTarget = "linux-x86_64";
// Appended to the update server after its trailing slashes are removed.
inline constexpr std::string_view kUpdateFeedPath = "/veyra/appimage/releases/latest.json";
inline constexpr std::string_view kScheme = "veyra";
inline constexpr std::string_view kOrigin = "veyra://app";
inline constexpr std::string_view kStartPage = "veyra://app/index.html";

}  // namespace veyra::app
