#include "services/system_opener.h"

#include <gio/gio.h>

#include <fstream>
#include <mutex>

#include "common/glib_ptr.h"

namespace veyra::services {
namespace {

class DesktopOpener final : public SystemOpener {
 public:
  void openUri(const std::string& uri, Done done) override {
    auto* pending = new Done(std::move(done));
    g_app_info_launch_default_for_uri_async(
        uri.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> finish(static_cast<Done*>(data));
          GError* error = nullptr;
          if (g_app_info_launch_default_for_uri_finish(result, &error)) {
            (*finish)({});
          } else {
            GErrorPtr owned(error);
            (*finish)(fail(errorText(error, "no application could open the address")));
          }
        },
        pending);
  }

  void revealInFolder(const std::filesystem::path& path, Done done) override {
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) {
      done(fail("not a usable file path"));
      return;
    }
    struct Call {
      Done done;
      std::string parentUri;
      SystemOpener* self;
    };
    GCharPtr parent(g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr));
    auto* call = new Call{std::move(done), parent ? parent.get() : "", this};
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.get());
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
      GErrorPtr owned(error);
      g_variant_builder_clear(&uris);
      fallback(call);
      return;
    }
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                           [](GObject* source, GAsyncResult* result, gpointer data) {
                             auto* call = static_cast<Call*>(data);
                             GError* error = nullptr;
                             GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                             if (reply != nullptr) {
                               g_variant_unref(reply);
                               std::unique_ptr<Call> owned(call);
                               owned->done({});
                               return;
                             }
                             GErrorPtr ownedError(error);
                             fallback(call);
                           },
                           call);
    g_object_unref(bus);
  }

 private:
  // Without a file manager service, open the containing folder.
  template <class Call>
  static void fallback(Call* call) {
    std::unique_ptr<Call> owned(call);
    if (owned->parentUri.empty()) {
      owned->done(fail("no file manager could show the item"));
      return;
    }
    owned->self->openUri(owned->parentUri, std::move(owned->done));
  }
};

class RecordingOpener final : public SystemOpener {
 public:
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
