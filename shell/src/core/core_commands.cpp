/*
 * Registers the bridge commands the shell answers itself: fixed app facts, page event listeners,
 * window and webview queries, path helpers and resource closing. The window queries are answered
 * from the host's current window state. Each handler is a lambda that reads its arguments and then
 * settles the Invocation with resolve or reject. bridge, resources and host are captured by
 * reference, so they must outlive every registered command. The listen, unlisten and emit handlers
 * share the listener list through a shared_ptr.
 */
#include "core/core_commands.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "bridge/bridge.h"
#include "bridge/resources.h"
#include "core/path_commands.h"
#include "host/web_view_host.h"

namespace veyra::core {
namespace {

// JSON shapes sent to the page: points are {x, y}, sizes are {width, height}, and monitors combine
// both with name and scaleFactor.
Json point(const host::Point& p) { return Json{{"x", p.x}, {"y", p.y}}; }
Json size(const host::Size& s) { return Json{{"width", s.width}, {"height", s.height}}; }
Json monitor(const host::Monitor& m) {
  return Json{{"name", m.name}, {"position", point(m.position)}, {"size", size(m.size)}, {"scaleFactor", m.scaleFactor}};
}

// A missing or non-string argument reads as "", which callers treat as absent.
std::string text(const Json& args, std::string_view key) { return stringMember(args, key).value_or(""); }

// Page listeners of named events ("event" and "app" groups).
struct Listeners {
  std::uint32_t nextId = 1;
  // Ids come from nextId, which starts at 1 and only grows, so a removed id is not reused within
  // one run.
  std::map<std::uint32_t, std::pair<std::string, std::uint32_t>> byId;  // event id → (event, callback)
};

}  // namespace

void registerCoreCommands(bridge::Bridge& bridge, bridge::ResourceTable& resources, host::WebViewHost& host,
                          AppFacts facts) {
  // The value is copied into each handler at registration, so later calls always resolve the same
  // JSON.
  const auto constant = [&bridge](const char* command, Json value) {
    bridge.registerCommand(command, [value](const bridge::Invocation& call) { call.resolve(value); });
  };
  constant("plugin:app|version", facts.version);
  constant("plugin:app|identifier", facts.identifier);
  constant("plugin:app|shell_version", facts.shellVersion);
  constant("plugin:app|bundle_type", facts.bundleType);

  auto listeners = std::make_shared<Listeners>();
  const auto listen = [listeners](const bridge::Invocation& call) {
    const auto handler = call.args().find("handler");
    const std::string event = text(call.args(), "event");
    // The handler is the page's callback id; a negative or non-integer value is refused, as is a
    // missing one.
    if (event.empty() || handler == call.args().end() || !handler->is_number_unsigned()) {
      call.reject("listening needs an event name and a handler");
      return;
    }
    const std::uint32_t id = listeners->nextId++;
    // For example, the first listen for "ready" with handler 7 stores 1 → ("ready", 7) and
    // resolves 1.
    listeners->byId[id] = {event, handler->get<std::uint32_t>()};
    call.resolve(id);
  };
  const auto unlisten = [listeners](const bridge::Invocation& call) {
    const auto id = call.args().find("eventId");
    // An unknown, absent or malformed id is ignored and the call still resolves, so unlistening
    // twice is harmless.
    if (id != call.args().end() && id->is_number_unsigned()) listeners->byId.erase(id->get<std::uint32_t>());
    call.resolve();
  };
  bridge.registerCommand("plugin:event|listen", listen);
  bridge.registerCommand("plugin:event|unlisten", unlisten);
  bridge.registerCommand("plugin:app|register_listener", listen);
  bridge.registerCommand("plugin:app|remove_listener", unlisten);
  const auto emit = [listeners, &bridge](const bridge::Invocation& call) {
    const std::string event = text(call.args(), "event");
    // A missing payload is sent as null.
    const Json payload = call.args().value("payload", Json());
    if (event.empty()) {
      call.reject("emitting needs an event name");
      return;
    }
    // Delivers to every listener of the event in ascending listener id, each through its own
    // callback, with its listener id in the frame.
    for (const auto& [id, entry] : listeners->byId) {
      if (entry.first == event) bridge.emit(entry.second, Json{{"event", event}, {"id", id}, {"payload", payload}});
    }
    call.resolve();
  };
  bridge.registerCommand("plugin:event|emit", emit);
  bridge.registerCommand("plugin:event|emit_to", emit);  // one window: every target is this one

  using Query = Json (*)(const host::WindowState&);
  const std::pair<const char*, Query> queries[] = {
      {"title", [](const host::WindowState& s) { return Json(s.title); }},
      {"inner_position", [](const host::WindowState& s) { return point(s.innerPosition); }},
      {"outer_position", [](const host::WindowState& s) { return point(s.outerPosition); }},
      {"inner_size", [](const host::WindowState& s) { return size(s.innerSize); }},
      {"outer_size", [](const host::WindowState& s) { return size(s.outerSize); }},
      {"scale_factor", [](const host::WindowState& s) { return Json(s.scaleFactor); }},
      {"theme", [](const host::WindowState& s) { return Json(s.theme); }},
      {"is_fullscreen", [](const host::WindowState& s) { return Json(s.fullscreen); }},
      {"is_maximized", [](const host::WindowState& s) { return Json(s.maximized); }},
      {"is_minimized", [](const host::WindowState& s) { return Json(s.minimized); }},
      {"is_focused", [](const host::WindowState& s) { return Json(s.focused); }},
      {"is_decorated", [](const host::WindowState& s) { return Json(s.decorated); }},
      {"is_resizable", [](const host::WindowState& s) { return Json(s.resizable); }},
      {"is_maximizable", [](const host::WindowState& s) { return Json(s.resizable); }},
      {"is_minimizable", [](const host::WindowState&) { return Json(true); }},
      {"is_closable", [](const host::WindowState&) { return Json(true); }},
      {"is_visible", [](const host::WindowState& s) { return Json(s.visible); }},
      {"is_enabled", [](const host::WindowState&) { return Json(true); }},
      {"is_always_on_top", [](const host::WindowState& s) { return Json(s.alwaysOnTop); }},
      {"available_monitors",
       [](const host::WindowState& s) {
         Json list = Json::array();
         for (const auto& m : s.monitors) list.push_back(monitor(m));
         return list;
       }},
      {"current_monitor",
       [](const host::WindowState& s) { return s.currentMonitor ? monitor(s.monitors[*s.currentMonitor]) : Json(); }},
      {"primary_monitor",
       [](const host::WindowState& s) { return s.primaryMonitor ? monitor(s.monitors[*s.primaryMonitor]) : Json(); }},
      {"cursor_position", [](const host::WindowState& s) { return s.cursor ? point(*s.cursor) : Json(); }},
      {"get_all_windows", [](const host::WindowState&) { return Json::array({"main"}); }},
  };
  // Each query reads host.windowState() at call time, not at registration, so answers follow the
  // window's current state.
  for (const auto& [name, query] : queries) {
    bridge.registerCommand(std::string("plugin:window|") + name,
                           [&host, query](const bridge::Invocation& call) { call.resolve(query(host.windowState())); });
  }
  bridge.registerCommand("plugin:window|monitor_from_point", [&host](const bridge::Invocation& call) {
    // Missing coordinates count as 0.
    const double x = call.args().value("x", 0.0), y = call.args().value("y", 0.0);
    for (const auto& m : host.windowState().monitors) {
      // Half-open rectangle test in which the first monitor in list order wins. For example, a
      // monitor at (1920, 0) sized 1920×1080 holds (1920, 500) but not (3840, 500), which falls to
      // the next monitor or to null.
      if (x >= m.position.x && y >= m.position.y && x < m.position.x + m.size.width &&
          y < m.position.y + m.size.height) {
        call.resolve(monitor(m));
        return;
      }
    }
    call.resolve(nullptr);
  });
  bridge.registerCommand("plugin:window|internal_toggle_maximize", [&host](const bridge::Invocation& call) {
    host.toggleMaximize();
    call.resolve();
  });

  bridge.registerCommand("plugin:webview|get_all_webviews", [](const bridge::Invocation& call) {
    call.resolve(Json::array({Json{{"windowLabel", "main"}, {"label", "main"}}}));
  });
  bridge.registerCommand("plugin:webview|webview_position",
                         [](const bridge::Invocation& call) { call.resolve(point({0, 0})); });
  bridge.registerCommand("plugin:webview|webview_size", [&host](const bridge::Invocation& call) {
    call.resolve(size(host.windowState().innerSize));
  });
  bridge.registerCommand("plugin:webview|internal_toggle_devtools", [&host](const bridge::Invocation& call) {
    host.toggleDeveloperTools();
    call.resolve();
  });

  bridge.registerCommand("plugin:path|normalize",
                         [](const bridge::Invocation& call) { call.resolve(normalizePath(text(call.args(), "path"))); });
  bridge.registerCommand("plugin:path|dirname",
                         [](const bridge::Invocation& call) { call.resolve(dirnameOf(text(call.args(), "path"))); });
  bridge.registerCommand("plugin:path|extname",
                         [](const bridge::Invocation& call) { call.resolve(extnameOf(text(call.args(), "path"))); });
  bridge.registerCommand("plugin:path|basename", [](const bridge::Invocation& call) {
    call.resolve(basenameOf(text(call.args(), "path"), text(call.args(), "ext")));
  });
  bridge.registerCommand("plugin:path|is_absolute", [](const bridge::Invocation& call) {
    // Only a leading '/' counts as absolute, so an empty or missing path gives false.
    call.resolve(text(call.args(), "path").starts_with('/'));
  });
  // Non-string entries are skipped silently, and a missing or non-array "paths" gives an empty
  // list.
  const auto joinArgs = [](const Json& args) {
    std::vector<std::string> parts;
    if (const auto list = args.find("paths"); list != args.end() && list->is_array()) {
      for (const auto& p : *list) {
        if (p.is_string()) parts.push_back(p.get<std::string>());
      }
    }
    return parts;
  };
  bridge.registerCommand("plugin:path|join",
                         [joinArgs](const bridge::Invocation& call) { call.resolve(joinPaths(joinArgs(call.args()))); });
  bridge.registerCommand("plugin:path|resolve", [joinArgs](const bridge::Invocation& call) {
    auto parts = joinArgs(call.args());
    // The process's current working directory is placed first, so relative parts are resolved
    // against it.
    parts.insert(parts.begin(), std::filesystem::current_path().string());
    call.resolve(joinPaths(parts));
  });
  bridge.registerCommand("plugin:path|resolve_directory", [identifier = facts.identifier](const bridge::Invocation& call) {
    // userDirectory returns nothing for a name it does not know, and that case is refused.
    const auto base = userDirectory(text(call.args(), "directory"), identifier);
    if (!base) {
      call.reject("unknown directory \"" + text(call.args(), "directory") + "\"");
      return;
    }
    const std::string rest = text(call.args(), "path");
    // With no sub-path, the base directory itself is returned; otherwise the path is joined under
    // it.
    call.resolve(rest.empty() ? *base : joinPaths({*base, rest}));
  });

  bridge.registerCommand("plugin:resources|close", [&resources](const bridge::Invocation& call) {
    const auto rid = bridge::ridArgument(call.args());
    // A missing or non-unsigned rid and an id that is not open get the same refusal.
    if (!rid || !resources.close(*rid)) {
      call.reject("no open resource with this id");
      return;
    }
    call.resolve();
  });
}

}  // namespace veyra::core
