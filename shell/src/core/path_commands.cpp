/*
 * Lexical path helpers that never touch the disk, plus a lookup from folder names to the user's
 * GLib directories. normalizePath is the base the others build on: joinPaths, dirnameOf and
 * basenameOf pass their input through it, and extnameOf goes through basenameOf. Each result
 * therefore uses '/' separators, has no trailing slash except for the root, and is "." rather than
 * empty.
 */
#include "core/path_commands.h"

#include <glib.h>

#include <filesystem>

namespace veyra::core {

std::string normalizePath(std::string_view path) {
  // An empty path means the current directory, so callers never get an empty string back.
  if (path.empty()) return ".";
  std::string out = std::filesystem::path(path).lexically_normal().generic_string();
  // lexically_normal keeps a trailing slash ("a/./b/../c/" becomes "a/c/"), which is dropped here
  // to give "a/c"; the size check keeps "/" intact.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? "." : out;
}

std::string joinPaths(const std::vector<std::string>& parts) {
  std::filesystem::path joined;
  // An absolute part replaces everything joined so far, as filesystem::path does: {"a", "/b"}
  // joins to "/b".
  for (const auto& part : parts) joined /= part;
  return normalizePath(joined.generic_string());
}

std::string dirnameOf(std::string_view path) {
  const std::string normal = normalizePath(path);
  // parent_path of a bare name ("a") is empty and becomes "."; the parent of "/a" is "/".
  const auto parent = std::filesystem::path(normal).parent_path().generic_string();
  return parent.empty() ? "." : parent;
}

std::string basenameOf(std::string_view path, std::string_view suffix) {
  std::string base = std::filesystem::path(normalizePath(path)).filename().generic_string();
  // The suffix is cut only when the name is strictly longer than it: ("x.js", ".js") gives "x",
  // while ("x.js", "x.js") keeps "x.js".
  if (!suffix.empty() && base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0) {
    base.resize(base.size() - suffix.size());
  }
  return base;
}

std::string extnameOf(std::string_view path) {
  const std::string base = basenameOf(path);
  const auto dot = base.rfind('.');
  // A dot at position 0 marks a hidden file, not an extension: ".bashrc" gives "". The result has
  // no leading dot: "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0) return "";
  return base.substr(dot + 1);
}

// Fixed names map straight to GLib's directories, and the app folders append the identifier.
// Special folders that GLib reports as unset, and unknown names, give nullopt.
std::optional<std::string> userDirectory(std::string_view name, std::string_view identifier) {
  const std::string id(identifier);
  const auto special = [](GUserDirectory dir) -> std::optional<std::string> {
    const char* path = g_get_user_special_dir(dir);
    return path != nullptr ? std::optional<std::string>(path) : std::nullopt;
  };
  if (name == "home") return std::string(g_get_home_dir());
  if (name == "temp") return std::string(g_get_tmp_dir());
  if (name == "data") return std::string(g_get_user_data_dir());
  if (name == "config") return std::string(g_get_user_config_dir());
  if (name == "cache") return std::string(g_get_user_cache_dir());
  // appData and appLocalData resolve to the same folder under the user data directory.
  if (name == "appData" || name == "appLocalData") return joinPaths({g_get_user_data_dir(), id});
  if (name == "appConfig") return joinPaths({g_get_user_config_dir(), id});
  if (name == "appCache") return joinPaths({g_get_user_cache_dir(), id});
  if (name == "download") return special(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "picture") return special(G_USER_DIRECTORY_PICTURES);
  if (name == "audio") return special(G_USER_DIRECTORY_MUSIC);
  if (name == "video") return special(G_USER_DIRECTORY_VIDEOS);
  if (name == "desktop") return special(G_USER_DIRECTORY_DESKTOP);
  return std::nullopt;
}

}  // namespace veyra::core
