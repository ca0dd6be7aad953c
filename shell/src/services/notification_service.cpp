#include "services/notification_service.h"

#include <gio/gio.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "bridge/bridge.h"

namespace veyra::services {

namespace {
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
}  // namespace

// The connection to the desktop's notification server, opened on first use.
struct NotificationService::Server {
  GObjectPtr<GDBusConnection> bus;
  bool looked = false;
  std::optional<bool> bodyMarkup;
  std::set<std::uint32_t> active;

  GDBusConnection* connection() {
    if (!looked) {
      looked = true;
      GError* error = nullptr;
      bus = adoptRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
      if (error != nullptr) {
        std::fprintf(stderr, "[notification] no session bus: %s\n", error->message);
        g_error_free(error);
      }
    }
    return bus.get();
  }

  // Calls a method; `done` gets the reply or nothing (with the error text).
  void call(const char* service, const char* path, const char* iface, const char* method, GVariant* parameters,
            const GVariantType* replyType, std::function<void(GVariant*, std::string)> done) {
    GDBusConnection* connection = this->connection();
    if (connection == nullptr) {
      if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
      done(nullptr, "the desktop notification service is not reachable");
      return;
    }
    auto* pending = new std::function<void(GVariant*, std::string)>(std::move(done));
    g_dbus_connection_call(connection, service, path, iface, method, parameters, replyType, G_DBUS_CALL_FLAGS_NONE,
                           10000, nullptr,
                           [](GObject* source, GAsyncResult* result, gpointer data) {
                             std::unique_ptr<std::function<void(GVariant*, std::string)>> finish(
                                 static_cast<std::function<void(GVariant*, std::string)>*>(data));
                             GError* error = nullptr;
                             GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                             if (reply == nullptr) {
                               GErrorPtr owned(error);
                               (*finish)(nullptr, errorText(error, "the notification service did not answer"));
                               return;
                             }
                             (*finish)(reply, "");
                             g_variant_unref(reply);
                           },
                           pending);
  }

  // Whether a notification server runs or can be started on demand.
  void available(std::function<void(bool)> done) {
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
         g_variant_new("(s)", kName), G_VARIANT_TYPE("(b)"),
         [this, done](GVariant* reply, const std::string&) {
           gboolean owned = FALSE;
           if (reply != nullptr) g_variant_get(reply, "(b)", &owned);
           if (owned) {
             done(true);
             return;
           }
           if (reply == nullptr) {
             done(false);
             return;
           }
           call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
                nullptr, G_VARIANT_TYPE("(as)"), [done](GVariant* names, const std::string&) {
                  bool found = false;
                  if (names != nullptr) {
                    GVariantIter* iter = nullptr;
                    const gchar* name = nullptr;
                    g_variant_get(names, "(as)", &iter);
                    while (g_variant_iter_loop(iter, "&s", &name)) found = found || g_strcmp0(name, kName) == 0;
                    g_variant_iter_free(iter);
                  }
                  done(found);
                });
         });
  }

  void withMarkupSupport(std::function<void(bool)> done) {
    if (bodyMarkup) {
      done(*bodyMarkup);
      return;
    }
    call(kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
         [this, done](GVariant* reply, const std::string&) {
           bool markup = false;
           if (reply != nullptr) {
             GVariantIter* iter = nullptr;
             const gchar* capability = nullptr;
             g_variant_get(reply, "(as)", &iter);
             while (g_variant_iter_loop(iter, "&s", &capability)) {
               markup = markup || g_strcmp0(capability, "body-markup") == 0;
             }
             g_variant_iter_free(iter);
             bodyMarkup = markup;
           }
           done(markup);
         });
  }
};

DesktopNotification notificationFromOptions(const Json& options) {
  DesktopNotification n;
  if (!options.is_object()) return n;
  n.summary = stringMember(options, "title").value_or("");
  n.body = stringMember(options, "body").value_or("");
  const auto silent = options.find("silent");
  n.silent = silent != options.end() && silent->is_boolean() && silent->get<bool>();
  return n;
}

std::string escapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

NotificationService::NotificationService(std::string script)
    : script_(std::move(script)), server_(std::make_shared<Server>()) {}

NotificationService::~NotificationService() = default;

void NotificationService::attach(ServiceContext& context) {
  bridge::Bridge& bridge = context.bridge;
  appName_ = context.appName;
  desktopEntry_ = context.appId;
  iconPath_ = context.iconFile;
  std::weak_ptr<Server> weak = server_;

  const auto notify = [this, weak](const Json& options, std::function<void(Result<void>)> done) {
    auto server = weak.lock();
    if (!server) return;
    const DesktopNotification n = notificationFromOptions(options);
    if (n.summary.empty()) {
      done(fail("a notification needs a title"));
      return;
    }
    server->withMarkupSupport([this, weak, n, done](bool markup) {
      auto server = weak.lock();
      if (!server) return;
      GVariantBuilder actions;
      g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
      GVariantBuilder hints;
      g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktopEntry_.c_str()));
      if (n.silent) g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
      const std::string body = markup ? escapeMarkup(n.body) : n.body;
      server->call(kName, kPath, kName, "Notify",
                   g_variant_new("(susssasa{sv}i)", appName_.c_str(), 0u, iconPath_.c_str(), n.summary.c_str(),
                                 body.c_str(), &actions, &hints, -1),
                   G_VARIANT_TYPE("(u)"), [weak, done](GVariant* reply, const std::string& error) {
                     if (reply == nullptr) {
                       done(fail(error));
                       return;
                     }
                     guint32 id = 0;
                     g_variant_get(reply, "(u)", &id);
                     if (auto server = weak.lock()) server->active.insert(id);
                     done({});
                   });
    });
  };

  const auto show = [notify](const bridge::Invocation& call) {
    const Json& args = call.args();
    const Json options = args.contains("options") ? args["options"] : args;
    notify(options, [call](const Result<void>& done) { call.settle(done); });
  };
  bridge.registerCommand("plugin:notification|notify", show);
  bridge.registerCommand("plugin:notification|show", show);

  bridge.registerCommand("plugin:notification|batch", [notify](const bridge::Invocation& call) {
    const auto list = call.args().find("notifications");
    if (list == call.args().end() || !list->is_array()) {
      call.reject("batch needs a list of notifications");
      return;
    }
    for (const auto& options : *list) notify(options, [](const Result<void>&) {});
    call.resolve();
  });

  const auto answerPermission = [weak](const bridge::Invocation& call, bool asState) {
    auto server = weak.lock();
    if (!server) return;
    server->available([call, asState](bool available) {
      if (asState) call.resolve(available ? "granted" : "denied");
      else call.resolve(available);
    });
  };
  // Desktop notifications need no consent on Linux: they are "granted"
  // whenever a notification server is there to show them.
  bridge.registerCommand("plugin:notification|is_permission_granted",
                         [answerPermission](const bridge::Invocation& call) { answerPermission(call, false); });
  for (const char* command : {"plugin:notification|request_permission", "plugin:notification|permission_state"}) {
    bridge.registerCommand(command, [answerPermission](const bridge::Invocation& call) { answerPermission(call, true); });
  }
  bridge.registerCommand("plugin:notification|check_permissions", [weak](const bridge::Invocation& call) {
    auto server = weak.lock();
    if (!server) return;
    server->available([call](bool available) { call.resolve(Json{{"display", available ? "granted" : "denied"}}); });
  });

  const auto close = [weak](const bridge::Invocation& call) {
    auto server = weak.lock();
    if (!server) return;
    std::vector<std::uint32_t> ids;
    for (const char* key : {"notifications", "ids"}) {
      const auto list = call.args().find(key);
      if (list == call.args().end() || !list->is_array()) continue;
      for (const auto& item : *list) {
        if (item.is_number_unsigned()) ids.push_back(item.get<std::uint32_t>());
        else if (item.is_object() && item.contains("id") && item["id"].is_number_unsigned()) {
          ids.push_back(item["id"].get<std::uint32_t>());
        }
      }
    }
    for (const auto id : ids) {
      server->active.erase(id);
      server->call(kName, kPath, kName, "CloseNotification", g_variant_new("(u)", id), nullptr,
                   [](GVariant*, const std::string&) {});
    }
    call.resolve();
  };
  bridge.registerCommand("plugin:notification|cancel", close);
  bridge.registerCommand("plugin:notification|remove_active", close);
  bridge.registerCommand("plugin:notification|get_active", [weak](const bridge::Invocation& call) {
    Json list = Json::array();
    if (auto server = weak.lock()) {
      for (const auto id : server->active) list.push_back(Json{{"id", id}});
    }
    call.resolve(list);
  });
  bridge.registerCommand("plugin:notification|get_pending", [](const bridge::Invocation& call) {
    call.resolve(Json::array());  // nothing is scheduled on the desktop
  });
  // Action types, listeners and channels belong to mobile systems: accepted, nothing to do.
  for (const char* command : {"plugin:notification|register_action_types", "plugin:notification|register_listener",
                              "plugin:notification|create_channel", "plugin:notification|delete_channel"}) {
    bridge.registerCommand(command, [](const bridge::Invocation& call) { call.resolve(); });
  }
  bridge.registerCommand("plugin:notification|list_channels",
                         [](const bridge::Invocation& call) { call.resolve(Json::array()); });
}

}  // namespace veyra::services
