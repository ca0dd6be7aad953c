// Test stand-in for the desktop's notification server: owns
// org.freedesktop.Notifications on the session bus, advertises body markup and
// appends one JSON line per Notify call to the file given as argv[1]. Prints
// "ready" once the name is owned.
#include <gio/gio.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/json.h"

namespace {

// Introspection data for the served methods; Notify's argument types must match the format string
// that onCall unpacks.
constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
</interface></node>)";

// Set from argv[1]; each Notify opens it in append mode and closes it, so every record is written
// out before the reply is sent.
std::string logFile;
// Each Notify gets the next id, starting at 1; the replaces id is read but never used, so every
// call gets a new id.
guint32 nextId = 1;

void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "GetCapabilities") == 0) {
    // Advertising body-markup tells clients they may send markup in the body.
    const gchar* caps[] = {"body", "body-markup", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (g_strcmp0(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "veyra-tests", "1", "1.2"));
  } else if (g_strcmp0(method, "CloseNotification") == 0) {
    // A null value sends an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (g_strcmp0(method, "Notify") == 0) {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    // "&s" borrows strings from parameters without copying, valid while parameters lives; "as"
    // yields a new iterator and "@a{sv}" a new reference, both released below.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    veyra::Json record{{"app", app}, {"icon", icon}, {"summary", summary}, {"body", body}};
    gboolean suppress = FALSE;
    // A missing hint and a false hint both give false.
    record["suppressSound"] = g_variant_lookup(hints, "suppress-sound", "b", &suppress) && suppress;
    const gchar* entry = nullptr;
    // A missing desktop-entry hint is logged as an empty string.
    record["desktopEntry"] = g_variant_lookup(hints, "desktop-entry", "&s", &entry) ? entry : "";
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    std::ofstream(logFile, std::ios::app) << veyra::toJsonText(record) << "\n";
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", nextId++));
  } else {
    // Unknown methods get a D-Bus error reply, so callers are not left waiting.
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means the log path argument is missing or extra arguments were given.
  if (argc != 2) return 2;
  logFile = argv[1];
  GError* error = nullptr;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, &error);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Failing to parse the interface or to reach the session bus ends with status 1.
  if (info == nullptr || bus == nullptr) {
    std::fprintf(stderr, "fake notification server: %s\n", error != nullptr ? error->message : "no bus");
    return 1;
  }
  // Static so the table stays alive as long as the registration that points to it.
  static const GDBusInterfaceVTable vtable{onCall, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, nullptr,
                                    nullptr, &error);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The acquired callback prints "ready" and flushes, so a parent reading a pipe sees it at once;
  // the lost callback quits the loop, so the process exits with 0 if the name is taken or lost.
  g_bus_own_name_on_connection(
      bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer) {
        std::printf("ready\n");
        std::fflush(stdout);
      },
      [](GDBusConnection*, const gchar*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }, loop,
      nullptr);
  // Runs until the name is lost; all method calls are handled from this loop.
  g_main_loop_run(loop);
  return 0;
}
