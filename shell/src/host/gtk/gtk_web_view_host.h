#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/glib_ptr.h"
#include "host/web_view_host.h"

namespace veyra::host {

// The Linux host: one GTK window holding one WebKitGTK web view.
class GtkWebViewHost final : public WebViewHost {
 public:
  struct Options {
    std::string applicationName;  // shown by the desktop ("Veyra")
    std::string applicationId;    // matched against desktop entries (the application identifier)
    std::string dataDirectory;   // per-user web view storage (named by the application identifier)
    std::string cacheDirectory;
    std::vector<std::string> trustedOrigins;  // may use camera, microphone and clipboard
    bool developerTools = false;
    bool consoleToStdout = false;
  };

  // Fails when no display can be opened.
  static Result<std::unique_ptr<GtkWebViewHost>> create(Options options);
  ~GtkWebViewHost() override;

  GtkWebViewHost(const GtkWebViewHost&) = delete;
  GtkWebViewHost& operator=(const GtkWebViewHost&) = delete;

  void registerScheme(const std::string& scheme, SchemeHandler handler) override;
  void addInitScript(InitScript script) override;
  void setMessageHandler(MessageHandler handler) override;
  void traceLoading(std::function<void(const std::string& event, const std::string& uri)> observer) override;

  Result<void> createWindow(const WindowSettings& settings) override;

  std::string currentUri() const override;
  void evaluate(const std::string& script) override;
  void post(std::function<void()> task) override;

  WindowState windowState() const override;
  void toggleMaximize() override;
  void toggleDeveloperTools() override;

  int runEventLoop() override;
  void quit(int exitCode) override;

 private:
  explicit GtkWebViewHost(Options options);

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
  static void finishSchemeRequest(GObject* request, GAsyncResult* result, gpointer);
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
  static void onTraceMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer);
  static void onWindowDestroyed(GtkWidget*, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  Options options_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWindow* window_ = nullptr;   // owned by GTK (a toplevel); destroyed in the destructor
  WebKitWebView* view_ = nullptr; // owned by the window
  std::map<std::string, SchemeHandler> schemes_;
  MessageHandler messageHandler_;
  std::function<void(const std::string&, const std::string&)> loadingObserver_;
  int exitCode_ = 0;
  bool running_ = false;
};

}  // namespace veyra::host
