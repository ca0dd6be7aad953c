/*
 * Drives the shell's launch. run initialises crypto, creates the services in a fixed order, and
 * builds the configuration on a large-stack thread. runApplication then creates the GTK web view
 * host and routes its messages into the bridge. It attaches each service and injects the bridge
 * and service scripts. In release builds it serves the embedded files over the custom scheme.
 * Finally it opens the window and tray icon and runs the event loop. Any start-up failure prints
 * to stderr and ends the process with status 101.
 */
#include "app/shell_app.h"

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_icon.h"
#include "app/app_record.h"
#include "app/config_thread.h"
#include "app/configuration.h"
#include "app/page_scripts.h"
#include "app/runtime_check.h"
#include "bridge/bridge.h"
#include "bridge/resources.h"
#include "common/crypto_init.h"
#include "core/core_commands.h"
#include "embed/asset_server.h"
#include "embed/csp.h"
#include "embed/html_scripts.h"
#include "host/gtk/error_dialog.h"
#include "host/gtk/gtk_web_view_host.h"
#include "host/gtk/tray_icon.h"
#include "services/http_service.h"
#include "services/ios_shell_service.h"
#include "services/notification_service.h"
#include "services/opener_service.h"
#include "services/shell_open_service.h"
#include "services/system_opener.h"
#include "services/updater_service.h"

namespace veyra::app {
namespace {

constexpr int kFailureStatus = 101;

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  // _Exit skips destructors and atexit handlers, which is why stderr is flushed explicitly on the
  // line before.
  std::_Exit(kFailureStatus);
}

// Turns 32 bytes from libsodium's random source into 64 lowercase hex digits; the buffer holds
// those plus the terminating zero that sodium_bin2hex writes.
std::string newBridgeKey() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

// Services attach in this order, and their page scripts are injected in this order after the
// bridge script.
std::vector<std::unique_ptr<services::Service>> registerServices(const services::LaunchInfo& launch) {
  std::vector<std::unique_ptr<services::Service>> list;
  list.push_back(std::make_unique<services::ShellOpenService>(shellOpenScript()));
  list.push_back(std::make_unique<services::NotificationService>(notificationScript(kPlatform)));
  list.push_back(std::make_unique<services::OpenerService>(openerScript()));
  list.push_back(std::make_unique<services::HttpService>());
  list.push_back(std::make_unique<services::IosShellService>());
  list.push_back(std::make_unique<services::UpdaterService>());
  list.push_back(std::make_unique<services::ProcessService>(launch));
  return list;
}

// VEYRA_STARTUP_TRACE=1 prints the steps of the start with their time since
// the process began, up to the start page's first script and its load.
class StartupTrace {
 public:
  explicit StartupTrace(std::chrono::steady_clock::time_point started) : started_(started) {
    const char* value = std::getenv("VEYRA_STARTUP_TRACE");
    // Any non-empty value whose first character is not '0' enables tracing. For example, "1" and
    // "yes" enable it, while "0" and "00" do not.
    enabled_ = value != nullptr && *value != '\0' && *value != '0';
  }
  bool enabled() const { return enabled_; }
  void mark(const std::string& step, const std::string& detail = "") const {
    if (!enabled_) return;
    // The elapsed time since process start is reported in fractional milliseconds, for example
    // "host 12.5 ms".
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
    std::printf("[veyra] %s %.1f ms%s%s\n", step.c_str(), ms, detail.empty() ? "" : " ", detail.c_str());
    std::fflush(stdout);
  }

 private:
  std::chrono::steady_clock::time_point started_;
  bool enabled_ = false;
};

Result<int> runApplication(const ShellConfiguration& config, std::vector<std::unique_ptr<services::Service>>& list,
                           const StartupTrace& trace) {
  // This check runs before the host is created, so the user sees a dialog naming the missing
  // program; test builds can dismiss that dialog on their own.
  if (auto missing = missingWebViewRuntime(config.webkitExecDir)) {
    host::showErrorDialog("Error", missingRuntimeMessage(*missing), config.test.dismissDialogs);
    return fail("the web view runtime is not installed (" + *missing + " is missing)");
  }
  host::GtkWebViewHost::Options options;
  options.applicationName = config.app.productName;
  options.applicationId = config.app.identifier;
  options.dataDirectory = config.dataDirectory;
  options.cacheDirectory = config.cacheDirectory;
  options.trustedOrigins = config.origins;
  options.developerTools = config.development;
  // VEYRA_WEB_CONSOLE=1 copies the page's console to the terminal (diagnostics).
  const char* console = std::getenv("VEYRA_WEB_CONSOLE");
  // Console copying is enabled in development, by the test hook, or by VEYRA_WEB_CONSOLE under the
  // same first-character-not-'0' rule as the trace.
  options.consoleToStdout = config.development || config.test.consoleToStdout ||
                            (console != nullptr && *console != '\0' && *console != '0');
  auto created = host::GtkWebViewHost::create(options);
  if (!created) return created.error();
  trace.mark("host");
  std::unique_ptr<host::GtkWebViewHost> host = std::move(created).value();

  bridge::ResourceTable resources;
  // The host serves as both the bridge's main thread and its page access. The handler on the next
  // line captures the bridge by reference, which stays valid while the event loop runs inside this
  // function.
  bridge::Bridge bridge({newBridgeKey(), config.origins, config.window.label, config.permissions}, *host, *host);
  host->setMessageHandler(
      [&bridge](const std::string& body, bridge::ReplyFn reply) { bridge.handle(body, std::move(reply)); });

  std::unique_ptr<services::SystemOpener> opener =
      config.test.openerLog ? services::makeRecordingOpener(*config.test.openerLog) : services::makeDesktopOpener();
  // Without the image file the notifications carry no icon and the tray shows none.
  auto icon = writeIconFile(std::filesystem::path(config.cacheDirectory) / "icons", config.window.iconPng);
  if (!icon) std::fprintf(stderr, "[Shell] the application image is unavailable: %s\n", icon.error().message.c_str());
  // The path is empty when writing failed; services then get an empty icon path, and the tray is
  // skipped below.
  const std::string iconFile = icon ? std::move(icon).value() : std::string();
  services::ServiceContext context{bridge,           resources,           *host,   *opener, config.updater,
                                   config.app.productName, config.app.identifier, iconFile};

  // Every page of our origins gets the bridge, then each service's script in
  // the order of the services.
  std::vector<std::string> scripts{bridgeScript(bridge.key(), config.origins)};
  for (auto& service : list) {
    service->attach(context);
    if (auto script = service->pageScript(); !script.empty()) scripts.push_back(std::move(script));
  }
  // Core commands are registered after the services have attached to the same bridge and resource
  // table.
  core::registerCoreCommands(bridge, resources, *host,
                             {config.app.version, config.app.identifier, std::string(kVersion), "appimage"});
  std::vector<std::string> scriptHashes;
  for (auto& script : scripts) {
    // The hash must be taken before the move on the next line empties `script`; the hashes go to
    // the asset server below.
    scriptHashes.push_back(embed::sha256Source(script));
    host->addInitScript({std::move(script), config.origins});
  }

  // Development pages come from the development server, so no scheme handler is registered there.
  if (!config.development) {
    // Requests are answered on workers, which may still run while the shell exits.
    const auto assets = std::make_shared<const embed::AssetServer>(*config.files, config.contentSecurityPolicy,
                                                                   scriptHashes, [] { return embed::makeNonce(); });
    host->registerScheme(std::string(kScheme), [assets](const std::string& path) { return assets->serve(path); });
  }
  if (trace.enabled()) {
    // The trace is captured by reference; run keeps it alive for the whole of this call.
    host->traceLoading([&trace](const std::string& event, const std::string& uri) { trace.mark(event, uri); });
  }

  host::WindowSettings window = config.window;
  window.url = config.startUrl;
  // The URL is set on a copy of the window settings because the configuration is const.
  if (auto shown = host->createWindow(window); !shown) return shown.error();
  trace.mark("window");
  // The tray icon comes after the window: the web process starts meanwhile.
  std::unique_ptr<host::TrayIcon> tray;
  // The tray is destroyed when this function returns, after the event loop has ended.
  if (!iconFile.empty()) tray = host::TrayIcon::create(config.app.identifier, iconFile, config.app.productName);
  trace.mark("tray");
  const int status = host->runEventLoop();
  // Services are shut down in list order while the bridge, host and opener still exist.
  for (auto& service : list) service->shutdown();
  return status;
}

}  // namespace

int run(const BuildSettings& settings, const services::LaunchInfo& launch) {
  const StartupTrace trace(std::chrono::steady_clock::now());
  // Without random numbers, no bridge key can be made.
  if (!initCrypto()) stop("error while running Veyra: no source of random numbers");

  // 1. The services, in their fixed order.
  auto list = registerServices(launch);
  // 2. The set-up step has nothing to do on the desktop.

  // 3. The built-in configuration, on its own thread with a large stack.
  std::optional<Result<ShellConfiguration>> built;
  // `built` is written on the worker thread and read only after runOnThreadWithStack has joined
  // it. If the thread cannot be created, `built` stays empty, and stop ends the process before
  // anything dereferences it.
  if (!runOnThreadWithStack(kConfigThreadStack, [&] { built.emplace(buildConfiguration(settings)); })) {
    stop("unable to create thread with 8MiB stack");
  }
  if (!built->ok()) stop("the generated configuration failed during creation: " + built->error().message);
  trace.mark("configuration");

  // 4. and 5. The application, then its event loop.
  auto status = runApplication(built->value(), list, trace);
  if (!status) stop("error while running Veyra: " + status.error().message);
  return status.value();
}

}  // namespace veyra::app
