#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra::core {

// Lexical path helpers behind the path commands (no file system access).
std::string normalizePath(std::string_view path);
std::string joinPaths(const std::vector<std::string>& parts);
std::string dirnameOf(std::string_view path);
std::string basenameOf(std::string_view path, std::string_view suffix = {});
std::string extnameOf(std::string_view path);

// A well-known folder of the user by name ("home", "appData", …), with the
// application identifier for the app's own folders.
std::optional<std::string> userDirectory(std::string_view name, std::string_view identifier);

}  // namespace veyra::core
