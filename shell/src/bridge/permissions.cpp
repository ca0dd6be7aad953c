/*
 * Decides whether a window may run a bridge command. forMainWindow builds the main window's list
 * of "plugin:<group>|<command>" names, each tagged with a Scope, and the constructor sorts that
 * list so find can binary-search it. check first requires the caller's window label to equal the
 * table's and the command to be listed. For a scoped command it then pulls the URL or path out of
 * the arguments and tests it with withinScope, which uses globMatch over fixed patterns or the
 * shell-open rule. A refusal comes back as readable text; an empty result means the call may run.
 */
#include "bridge/permissions.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "common/url.h"
#include "services/shell_open_rule.h"

namespace veyra::bridge {
namespace {

// Under globMatch a single '*' already spans '/', so "**" matches the same texts as "*"; either
// pattern admits any address with that exact lower-case prefix.
constexpr std::array<std::string_view, 2> kHttpPatterns = {"https://**", "http://**"};
constexpr std::array<std::string_view, 4> kOpenerPatterns = {"mailto:*", "tel:*", "http://*", "https://*"};

// Expands each command into "plugin:<plugin>|<command>", e.g. ("http", "fetch") becomes
// "plugin:http|fetch"; every command of one call shares the same scope.
void addGroup(std::vector<Permission>& out, std::string_view plugin, std::initializer_list<std::string_view> commands,
              Scope scope = Scope::None) {
  for (const auto command : commands) {
    out.push_back({"plugin:" + std::string(plugin) + "|" + std::string(command), scope});
  }
}

bool matchesAny(std::string_view url, std::span<const std::string_view> patterns) {
  if (hasControlCharacter(url)) return false;
  return std::any_of(patterns.begin(), patterns.end(), [&](std::string_view p) { return globMatch(p, url); });
}

// Returns a pointer into `object`, valid while `object` lives. It gives nullptr for a non-object
// or an absent key, so callers can chain lookups without throwing.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Caps the echoed text at 200 bytes and quotes it, so a huge command name or URL does not bloat
// the refusal message.
std::string shownText(std::string_view text) {
  std::string shown(text.substr(0, 200));
  return "\"" + shown + (text.size() > 200 ? "…" : "") + "\"";
}

}  // namespace

bool globMatch(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match with one backtrack point.
  std::size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      // Remembers where to resume: starP is the pattern position after the run of stars, and starT
      // is the text position where that run was first tried.
      starP = p;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

PermissionTable::PermissionTable(std::string windowLabel, std::vector<Permission> permissions)
    : windowLabel_(std::move(windowLabel)), permissions_(std::move(permissions)) {
  // find relies on this order. Equal names end up in no particular order, and lower_bound returns
  // the first of them.
  std::sort(permissions_.begin(), permissions_.end(),
            [](const Permission& a, const Permission& b) { return a.command < b.command; });
}

PermissionTable PermissionTable::forMainWindow() {
  std::vector<Permission> p;
  addGroup(p, "app", {"bundle_type", "identifier", "version", "shell_version", "register_listener", "remove_listener"});
  addGroup(p, "event", {"emit", "emit_to", "listen", "unlisten"});
  addGroup(p, "window",
           {"current_monitor", "primary_monitor", "available_monitors", "monitor_from_point", "cursor_position",
            "inner_position", "outer_position", "inner_size", "outer_size", "scale_factor", "theme", "title",
            "is_fullscreen", "is_maximized", "is_minimized", "is_focused", "is_decorated", "is_resizable",
            "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "is_always_on_top",
            "get_all_windows", "internal_toggle_maximize"});
  addGroup(p, "webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"});
  addGroup(p, "path",
           {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"});
  addGroup(p, "image", {"new", "from_bytes", "from_path", "rgba", "size"});
  addGroup(p, "resources", {"close"});
  addGroup(p, "menu",
           {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
            "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled",
            "set_accelerator", "is_checked", "set_checked", "set_icon"});
  addGroup(p, "tray",
           {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
            "set_temp_dir_path", "set_icon_as_template"});
  // Only "fetch" names a URL; the others act on the handle it returned.
  addGroup(p, "http", {"fetch"}, Scope::HttpUrl);
  addGroup(p, "http", {"fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"});
  addGroup(p, "notification",
           {"notify", "show", "is_permission_granted", "request_permission", "permission_state", "check_permissions",
            "register_action_types", "register_listener", "get_pending", "get_active", "remove_active", "cancel",
            "batch", "list_channels", "create_channel", "delete_channel"});
  addGroup(p, "opener", {"open_url"}, Scope::OpenerUrl);
  addGroup(p, "opener", {"reveal_item_in_dir"});
  addGroup(p, "shell", {"open"}, Scope::ShellOpenPath);
  addGroup(p, "updater", {"check", "download", "install", "download_and_install"});
  addGroup(p, "process", {"exit", "restart"});
  // Every entry is bound to the label "main", so check refuses each call from any other window.
  return PermissionTable("main", std::move(p));
}

const Permission* PermissionTable::find(std::string_view command) const {
  // Binary search by command name. The exact-match test afterwards turns a mere insertion point
  // into nullptr.
  const auto it = std::lower_bound(permissions_.begin(), permissions_.end(), command,
                                   [](const Permission& p, std::string_view key) { return p.command < key; });
  return it != permissions_.end() && it->command == command ? &*it : nullptr;
}

bool withinScope(Scope scope, std::string_view value) {
  switch (scope) {
    case Scope::None:
      return true;
    case Scope::HttpUrl:
      return matchesAny(value, kHttpPatterns);
    case Scope::OpenerUrl:
      return matchesAny(value, kOpenerPatterns);
    case Scope::ShellOpenPath:
      return services::isOpenablePath(value);
  }
  // Reached only for a value outside the enumerators; such a scope admits nothing.
  return false;
}

std::optional<std::string> PermissionTable::check(std::string_view windowLabel, std::string_view command,
                                                  const Json& args) const {
  // A foreign window label and an unlisted command give the same refusal.
  const Permission* permission = windowLabel == windowLabel_ ? find(command) : nullptr;
  if (permission == nullptr) {
    return "command " + shownText(command) + " is not allowed for window " + shownText(windowLabel);
  }
  const Scope scope = permission->scope;
  if (scope == Scope::None) return std::nullopt;

  // The native HTTP service takes its URL inside clientConfig; the others at the top.
  const Json* holder = scope == Scope::HttpUrl ? member(args, "clientConfig") : &args;
  const char* name = scope == Scope::ShellOpenPath ? "path" : "url";
  const Json* value = holder != nullptr ? member(*holder, name) : nullptr;
  if (value == nullptr || !value->is_string()) {
    return std::string(command) + " needs " + (scope == Scope::HttpUrl ? "clientConfig.url" : name);
  }
  const auto& text = value->get_ref<const std::string&>();
  if (withinScope(scope, text)) return std::nullopt;
  if (scope == Scope::ShellOpenPath) {
    return "path " + shownText(text) +
           " may not be opened: only mailto:, tel:, http:// and https:// addresses are allowed";
  }
  return "URL " + shownText(text) + " is outside the scope of " + std::string(command);
}

}  // namespace veyra::bridge
