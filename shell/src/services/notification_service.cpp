/*
 * Registers the "notification" commands on the bridge and sends them to the desktop notification
 * server over the session bus. Every command goes through the shared Server, which opens one bus
 * connection lazily and queues calls until it is ready. It also caches whether the server renders
 * body markup and records the ids of notifications it has shown. Each bus reply comes back as a
 * callback on the main loop. Each command answers the page from there.
 */
#include "services/notification_service.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "bridge/bridge.h"
#include "common/gio_async.h"
#include "common/glib_ptr.h"

namespace veyra::services {

namespace {

// kName serves both as the bus name and as the interface name in every call to the notification
// server.
constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// Whether an "(as)" reply lists `wanted`.
bool listsString(GVariant* reply, const char* wanted) {
  // A failed call hands over no reply, which counts as the string not being listed.
  if (reply == nullptr) return false;
  // The reply is a tuple whose only child is the string array, so child 0 is unpacked.
  const GVariantPtr list(g_variant_get_child_value(reply, 0));
  gsize count = 0;
  // Only the array of pointers is freed with the unique_ptr; the strings themselves still belong
  // to the variant.
  const std::unique_ptr<const gchar*, GFree> items(g_variant_get_strv(list.get(), &count));
  return std::any_of(items.get(), items.get() + count, [&](const gchar* item) { return g_strcmp0(item, wanted) == 0; });
}

}  // namespace

// The connection to the desktop's notification server, opened on first use
// without blocking the main loop. Replies arrive on the main loop, which has
// stopped before the service (and this) goes away.
struct NotificationService::Server {
  // The reply, or nothing with the error text.
  using Reply = std::function<void(GVariant* reply, const std::string& error)>;

  GObjectPtr<GDBusConnection> bus;
  bool reached = false;  // the attempt to connect has finished (`bus` is empty when it failed)
  std::vector<std::function<void(GDBusConnection*)>> waitingForBus;
  // Empty until GetCapabilities has answered once; afterwards it holds the cached answer.
  std::optional<bool> bodyMarkup;
  // Ids returned by Notify. Only the close commands remove them, and get_active reports them.
  std::set<std::uint32_t> active;

  // Runs `then` with the session bus, or with nothing when there is none.
  void withBus(std::function<void(GDBusConnection*)> then) {
    // The connect attempt already finished, successfully or not, so the callback runs at once with
    // the bus or with null.
    if (reached) {
      then(bus.get());
      return;
    }
    waitingForBus.push_back(std::move(then));
    // Only the first waiter starts g_bus_get; later ones just queue and are served by the same
    // completion.
    if (waitingForBus.size() > 1) return;  // already connecting
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, asyncCallback, asyncData([this](GObject*, GAsyncResult* result) {
                GError* error = nullptr;
                bus = adoptRef(g_bus_get_finish(result, &error));
                if (!bus) {
                  GErrorPtr owned(error);
                  const std::string why = errorText(error, "unknown error");
                  std::fprintf(stderr, "[notification] no session bus: %s\n", why.c_str());
                }
                // The flag is set before the queue is drained, so a callback that calls withBus
                // again runs immediately instead of queueing on a list nobody will drain.
                reached = true;
                // exchange empties the queue before running the callbacks, so each waiter runs
                // exactly once, with null when connecting failed.
                for (auto& then : std::exchange(waitingForBus, {})) then(bus.get());
              }));
  }

  // Calls a method; the names are static strings. A floating `parameters` is taken over.
  void call(const char* service, const char* path, const char* iface, const char* method, GVariant* parameters,
            const GVariantType* replyType, Reply done) {
    // ref_sink takes ownership of a floating variant; the shared_ptr keeps it alive across the
    // wait for the bus and releases it once the last lambda copy goes. A null parameters means a
    // method without arguments.
    const std::shared_ptr<GVariant> arguments(parameters != nullptr ? g_variant_ref_sink(parameters) : nullptr,
                                              FreeWith<g_variant_unref>());
    withBus([=, done = std::move(done)](GDBusConnection* connection) {
      // A missing bus becomes an ordinary error reply, so callers handle it the same way as a
      // failed call.
      if (connection == nullptr) {
        done(nullptr, "the desktop notification service is not reachable");
        return;
      }
      // The call times out after 10000 ms, and the reply is checked against replyType; a null
      // replyType, as CloseNotification passes, accepts any reply.
      g_dbus_connection_call(connection, service, path, iface, method, arguments.get(), replyType,
                             G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, asyncCallback,
                             asyncData([done](GObject* source, GAsyncResult* result) {
                               GError* error = nullptr;
                               const GVariantPtr reply(
                                   g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
                               const GErrorPtr owned(error);
                               // On failure the error text goes to done together with a null
                               // reply; on success the text is empty and the reply stays valid
                               // only while done runs.
                               if (!reply) {
                                 done(nullptr, errorText(error, "the notification service did not answer"));
                                 return;
                               }
                               done(reply.get(), "");
                             }));
    });
  }

  // Whether a notification server runs or can be started on demand.
  void available(std::function<void(bool)> done) {
    // NameHasOwner answers true when a notification server currently holds kName on the bus.
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
         g_variant_new("(s)", kName), G_VARIANT_TYPE("(b)"),
         [this, done](GVariant* reply, const std::string&) {
           gboolean owned = FALSE;
           if (reply != nullptr) g_variant_get(reply, "(b)", &owned);
           // A failed NameHasOwner call answers false at once; only a plain "not owned" goes on to
           // ask whether the bus could start a server on demand.
           if (owned || reply == nullptr) {
             done(owned != FALSE);
             return;
           }
           // ListActivatableNames reports services the bus can launch, so a server that is
           // installed but not running still counts as available.
           call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
                nullptr, G_VARIANT_TYPE("(as)"),
                [done](GVariant* names, const std::string&) { done(listsString(names, kName)); });
         });
  }

  // Answers whether the server renders markup in the body, asking GetCapabilities only until one
  // answer has been cached.
  void withMarkupSupport(std::function<void(bool)> done) {
    if (bodyMarkup) {
      done(*bodyMarkup);
      return;
    }
    call(kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
         [this, done](GVariant* reply, const std::string&) {
           const bool markup = listsString(reply, "body-markup");
           // Only a real reply is cached, so after a failed call the next notification asks again,
           // and the failed one is sent without markup escaping.
           if (reply != nullptr) bodyMarkup = markup;
           done(markup);
         });
  }
};

// A non-object gives an empty notification, which notify refuses for its missing title.
DesktopNotification notificationFromOptions(const Json& options) {
  DesktopNotification n;
  if (!options.is_object()) return n;
  n.summary = stringMember(options, "title").value_or("");
  n.body = stringMember(options, "body").value_or("");
  const auto silent = options.find("silent");
  // silent must be a real boolean true; "silent": "yes" or 1 leaves it false.
  n.silent = silent != options.end() && silent->is_boolean() && silent->get<bool>();
  return n;
}

// Only &, < and > are replaced; for example "a<b & c" becomes "a&lt;b &amp; c". Quotes pass
// through unchanged.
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

// The Server is shared so that the command lambdas can hold it through weak references.
NotificationService::NotificationService(std::string script)
    : script_(std::move(script)), server_(std::make_shared<Server>()) {}

NotificationService::~NotificationService() = default;

void NotificationService::attach(ServiceContext& context) {
  bridge::Bridge& bridge = context.bridge;
  appName_ = context.appName;
  desktopEntry_ = context.appId;
  iconPath_ = context.iconFile;
  // The registered lambdas hold only this weak reference, so they never keep the Server alive;
  // once it is gone, they return without doing anything.
  std::weak_ptr<Server> weak = server_;

  const auto notify = [this, weak](const Json& options, std::function<void(Result<void>)> done) {
    auto server = weak.lock();
    if (!server) return;
    const DesktopNotification n = notificationFromOptions(options);
    // The summary is the title; a notification without one is rejected before any bus traffic.
    if (n.summary.empty()) {
      done(fail("a notification needs a title"));
      return;
    }
    // Markup support must be known first, because it decides whether the body is escaped.
    server->withMarkupSupport([this, weak, n, done](bool markup) {
      auto server = weak.lock();
      if (!server) return;
      GVariantBuilder actions;
      g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
      GVariantBuilder hints;
      g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
      // The desktop-entry hint carries the application identifier, so the server can link the
      // notification to the application's desktop entry.
      g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktopEntry_.c_str()));
      if (n.silent) g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
      // The body is escaped only for servers that parse markup; others show the text as given.
      const std::string body = markup ? escapeMarkup(n.body) : n.body;
      // Per the notification spec, replaces_id 0 asks for a new notification, and an expire
      // timeout of -1 leaves the duration to the server; the action list is empty.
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
                     // The id is recorded only if the Server still exists when the reply arrives;
                     // the page is answered either way.
                     if (auto server = weak.lock()) server->active.insert(id);
                     done({});
                   });
    });
  };

  const auto show = [notify](const bridge::Invocation& call) {
    const Json& args = call.args();
    // Accepts both { options: {...} } and the options given directly as the arguments.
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
    // Each entry is sent on its own and its result is dropped, so an entry without a title is
    // skipped silently.
    for (const auto& options : *list) notify(options, [](const Result<void>&) {});
    // The batch is resolved at once, before any notification has reached the server.
    call.resolve();
  });

  const auto answerPermission = [weak](const bridge::Invocation& call, bool asState) {
    auto server = weak.lock();
    if (!server) return;
    server->available([call, asState](bool available) {
      // request_permission and permission_state answer "granted" or "denied";
      // is_permission_granted answers a boolean.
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
    // Answers { display: "granted" } or { display: "denied" } from the same availability check.
    server->available([call](bool available) { call.resolve(Json{{"display", available ? "granted" : "denied"}}); });
  });

  const auto close = [weak](const bridge::Invocation& call) {
    auto server = weak.lock();
    if (!server) return;
    std::vector<std::uint32_t> ids;
    // Ids from "notifications" and from "ids" are combined. For example, { ids: [3, { id: 5 },
    // "x"] } yields 3 and 5; the string is skipped.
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
    // Each id is removed from the record before its close call, and the call's outcome is ignored.
    for (const auto id : ids) {
      server->active.erase(id);
      server->call(kName, kPath, kName, "CloseNotification", g_variant_new("(u)", id), nullptr,
                   [](GVariant*, const std::string&) {});
    }
    // Resolves without waiting for the server to confirm any close.
    call.resolve();
  };
  bridge.registerCommand("plugin:notification|cancel", close);
  bridge.registerCommand("plugin:notification|remove_active", close);
  // Lists only notifications this service showed and has not closed; the result is empty once the
  // Server is gone.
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
    // These commands resolve with no value and no further effect.
    bridge.registerCommand(command, [](const bridge::Invocation& call) { call.resolve(); });
  }
  bridge.registerCommand("plugin:notification|list_channels",
                         [](const bridge::Invocation& call) { call.resolve(Json::array()); });
}

}  // namespace veyra::services
