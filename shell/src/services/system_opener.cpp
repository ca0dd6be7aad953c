/*
 * Implements the two SystemOpeners. DesktopOpener launches the default application for a URI
 * through GIO. To reveal a file, it asks the file manager over the session bus and falls back to
 * opening the parent folder when that fails. RecordingOpener appends one line per request to a
 * file and reports success every time.
 */
#include "services/system_opener.h"

#include <gio/gio.h>

#include <fstream>
#include <mutex>

#include "common/gio_async.h"
#include "common/glib_ptr.h"

namespace veyra::services {
namespace {

class DesktopOpener final : public SystemOpener {
 public:
  // The callback is moved into the completion lambda, so it is called once, when GIO reports the
  // launch result.
  void openUri(const std::string& uri, Done done) override {
    const auto finished = [done = std::move(done)](GObject*, GAsyncResult* result) {
      GError* error = nullptr;
      if (g_app_info_launch_default_for_uri_finish(result, &error)) {
        done({});
        return;
      }
      const GErrorPtr owned(error);
      done(fail(errorText(error, "no application could open the address")));
    };
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, asyncCallback, asyncData(finished));
  }

  // Asks the file manager to show the item; without one, opens its folder.
  void revealInFolder(const std::filesystem::path& path, Done done) override {
    // g_filename_to_uri accepts only absolute paths, so a relative one fails here before any bus
    // work.
    const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) {
      done(fail("not a usable file path"));
      return;
    }
    const GCharPtr parent(g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr));
    // The parent URI is copied into a std::string because the GCharPtr is freed when this method
    // returns, before the fallback runs.
    const auto openFolder = [this, parentUri = std::string(parent ? parent.get() : ""), done] {
      if (parentUri.empty()) done(fail("no file manager could show the item"));
      else openUri(parentUri, done);
    };
    // The bus is reached asynchronously: connecting must not hold up the main loop.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, asyncCallback,
              asyncData([item = std::string(uri.get()), done, openFolder](GObject*, GAsyncResult* result) {
                GError* error = nullptr;
                const auto bus = adoptRef(g_bus_get_finish(result, &error));
                const GErrorPtr owned(error);
                if (!bus) {
                  // Without a session bus, the fallback opens the containing folder instead.
                  openFolder();
                  return;
                }
                // ShowItems takes an array of file URIs plus a startup id, left empty; the array
                // here holds just one item.
                const gchar* items[] = {item.c_str(), nullptr};
                // The call times out after 5000 ms; any failure, including no file manager
                // answering, falls back to the folder.
                g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""),
                                       nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, asyncCallback,
                                       asyncData([done, openFolder](GObject* source, GAsyncResult* result) {
                                         GError* error = nullptr;
                                         const GVariantPtr reply(g_dbus_connection_call_finish(
                                             G_DBUS_CONNECTION(source), result, &error));
                                         const GErrorPtr owned(error);
                                         if (reply) done({});
                                         else openFolder();
                                       }));
              }));
  }
};

class RecordingOpener final : public SystemOpener {
 public:
  // The log file is opened anew and appended to on every request.
  explicit RecordingOpener(std::filesystem::path logFile) : logFile_(std::move(logFile)) {}
  void openUri(const std::string& uri, Done done) override {
    record("open " + uri);
    done({});
  }
  void revealInFolder(const std::filesystem::path& path, Done done) override {
    record("reveal " + path.string());
    done({});
  }

 private:
  void record(const std::string& line) {
    // The mutex serializes writers, so lines from concurrent requests do not interleave.
    std::lock_guard lock(mutex_);
    std::ofstream out(logFile_, std::ios::app);
    out << line << '\n';
  }
  std::filesystem::path logFile_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<SystemOpener> makeDesktopOpener() { return std::make_unique<DesktopOpener>(); }

std::unique_ptr<SystemOpener> makeRecordingOpener(std::filesystem::path logFile) {
  return std::make_unique<RecordingOpener>(std::move(logFile));
}

}  // namespace veyra::services
