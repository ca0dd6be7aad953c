#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace veyra::bridge {

// How a command's arguments are limited beyond the command name.
enum class Scope {
  None,
  HttpUrl,        // clientConfig.url must match "https://**" or "http://**"
  OpenerUrl,      // url must match "mailto:*", "tel:*", "http://*" or "https://*"
  ShellOpenPath,  // path must match the shell-open pattern
};

struct Permission {
  std::string command;
  Scope scope = Scope::None;
};

// Glob over a URL: '*' and '**' both stand for any run of characters (URLs
// are not file paths, so a single star must not stop at '/'). Everything else
// matches itself, case-sensitively.
bool globMatch(std::string_view pattern, std::string_view text);

// Whether the argument a scope limits (URL or path) lies inside it.
bool withinScope(Scope scope, std::string_view value);

// The commands a window may call, with their scopes.
class PermissionTable {
 public:
  PermissionTable(std::string windowLabel, std::vector<Permission> permissions);

  // The table of the main window.
  static PermissionTable forMainWindow();

  // Nothing when the call may run; otherwise why it is refused.
  std::optional<std::string> check(std::string_view windowLabel, std::string_view command, const Json& args) const;

  const Permission* find(std::string_view command) const;
  std::span<const Permission> permissions() const { return permissions_; }

 private:
  std::string windowLabel_;
  std::vector<Permission> permissions_;  // sorted by command
};

}  // namespace veyra::bridge
