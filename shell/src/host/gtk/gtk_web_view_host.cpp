/*
 * Hosts one GTK top-level window holding one WebKit web view. The shared web context carries the
 * custom URI schemes and the data and cache folders, and the shared user content manager carries
 * init scripts and message handlers. create must come first. registerScheme, addInitScript and
 * traceLoading belong before createWindow, because the view is built from that context and manager
 * and loads its URL at once, and only an observer set before createWindow gets load events.
 * runEventLoop then runs gtk_main until quit or until the window is destroyed. Page messages
 * arrive on the reply-capable handler and go to the message handler, while scheme requests are
 * answered on a worker thread and finished on the main loop.
 */
#include "host/gtk/gtk_web_view_host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "bridge/bridge.h"

namespace veyra::host {
namespace {

// These names must match the signal details in create and traceLoading, and the name used in the
// trace script.
constexpr const char* kMessageHandler = "veyraIpc";
constexpr const char* kTraceHandler = "veyraTrace";

using UserScriptPtr = std::unique_ptr<WebKitUserScript, FreeWith<webkit_user_script_unref>>;
using MessageReplyPtr = std::unique_ptr<WebKitScriptMessageReply, FreeWith<webkit_script_message_reply_unref>>;

// Keeps a page's pending reply (and the context its answer is built in) alive
// until the answer is sent.
struct PendingReply {
  // Takes its own references to the reply and the context. Both are released when the last copy of
  // the shared answer callback goes away.
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(retainRef(c)) {}
  MessageReplyPtr reply;
  GObjectPtr<JSCContext> context;
};

// WebKit's user-script allow lists match hosts without ports; the scripts
// themselves check the exact origin.
std::string allowPatternFor(const std::string& origin) {
  const std::size_t hostStart = origin.find("://");
  std::string pattern = origin;
  if (hostStart != std::string::npos) {
    const std::size_t colon = origin.find(':', hostStart + 3);
    if (colon != std::string::npos) pattern = origin.substr(0, colon);
  }
  return pattern + "/*";
}

// Whether the machine exposes a GPU render node. Without one, GL can only be
// emulated in software (llvmpipe), which paints slower and holds far more
// memory than WebKit's own CPU painting.
bool hasGpuRenderNode() {
  std::error_code ec;
  // The error_code overload turns a missing /dev/dri into an empty listing instead of an
  // exception, which counts as no GPU.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

GObjectPtr<GdkPixbuf> pixbufFromPng(const std::string& png) {
  // An empty PNG means no icon, and nothing is logged.
  if (png.empty()) return nullptr;
  auto loader = adoptRef(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  // Both the write and the close must succeed; the close finishes decoding an image that was
  // written in full.
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), &error) ||
      !gdk_pixbuf_loader_close(loader.get(), &error)) {
    GErrorPtr owned(error);
    std::fprintf(stderr, "[Host] window icon unreadable: %s\n", errorText(error, "unknown error").c_str());
    return nullptr;
  }
  // The loader owns the pixbuf, so a reference is taken before the loader is released at return.
  return retainRef(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

// Without a GPU, GTK and WebKit would still start software GL (Mesa's
// llvmpipe) at display start-up only to paint nothing with it. Leave it out
// unless the user asked for something else.
void avoidSoftwareGl() {
  if (hasGpuRenderNode()) return;
  // An overwrite flag of 0 keeps any value the user has already set.
  setenv("GDK_GL", "disable", 0);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace

GtkWebViewHost::GtkWebViewHost(Options options) : options_(std::move(options)) {}

// The GL environment, program name and application name are set before gtk_init_check, because
// display start-up reads them.
Result<std::unique_ptr<GtkWebViewHost>> GtkWebViewHost::create(Options options) {
  avoidSoftwareGl();
  if (!options.applicationId.empty()) g_set_prgname(options.applicationId.c_str());
  if (!options.applicationName.empty()) g_set_application_name(options.applicationName.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display");
  std::unique_ptr<GtkWebViewHost> host(new GtkWebViewHost(std::move(options)));
  auto manager = adoptRef(webkit_website_data_manager_new("base-data-directory", host->options_.dataDirectory.c_str(),
                                                          "base-cache-directory",
                                                          host->options_.cacheDirectory.c_str(), nullptr));
  host->context_ = adoptRef(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(host->context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  host->content_ = adoptRef(webkit_user_content_manager_new());
  // The handler is registered in the default script world (null world name), and its signal is
  // connected with the host as data so the destructor can disconnect it.
  webkit_user_content_manager_register_script_message_handler_with_reply(host->content_.get(), kMessageHandler,
                                                                         nullptr);
  g_signal_connect(host->content_.get(), "script-message-with-reply-received::veyraIpc", G_CALLBACK(onMessage),
                   host.get());
  return host;
}

GtkWebViewHost::~GtkWebViewHost() {
  // Handlers are disconnected before the window is destroyed; otherwise "destroy" would call
  // onWindowDestroyed on a host that is already being torn down.
  if (content_) g_signal_handlers_disconnect_by_data(content_.get(), this);
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void GtkWebViewHost::registerScheme(const std::string& scheme, SchemeHandler handler) {
  // A second registration of the same scheme replaces the stored handler.
  schemes_[scheme] = std::move(handler);
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), onSchemeRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  // Marking the scheme secure and CORS-enabled is what lets pages served from it use
  // secure-context features and cross-origin fetches.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void GtkWebViewHost::addInitScript(InitScript script) {
  std::vector<std::string> patterns;
  // `patterns` owns the strings while `allow` holds pointers into them. WebKit expects this list
  // to end with a null pointer.
  for (const auto& origin : script.origins) patterns.push_back(allowPatternFor(origin));
  std::vector<const char*> allow;
  for (const auto& p : patterns) allow.push_back(p.c_str());
  allow.push_back(nullptr);
  const UserScriptPtr userScript(webkit_user_script_new(script.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(),
                                                        nullptr));
  // The manager keeps the script, so the local reference can go at scope end.
  webkit_user_content_manager_add_script(content_.get(), userScript.get());
}

void GtkWebViewHost::setMessageHandler(MessageHandler handler) { messageHandler_ = std::move(handler); }

// Adds a handler and a script that posts location.href at document start of every top-frame load,
// with no allow list. The "loaded" events are wired up only in createWindow, so call this first.
void GtkWebViewHost::traceLoading(std::function<void(const std::string&, const std::string&)> observer) {
  loadingObserver_ = std::move(observer);
  webkit_user_content_manager_register_script_message_handler(content_.get(), kTraceHandler);
  g_signal_connect(content_.get(), "script-message-received::veyraTrace", G_CALLBACK(onTraceMessage), this);
  const UserScriptPtr trace(webkit_user_script_new(
      "window.webkit.messageHandlers.veyraTrace.postMessage(location.href);", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content_.get(), trace.get());
}

Result<void> GtkWebViewHost::createWindow(const WindowSettings& settings) {
  // Only one window is supported; a second call fails and leaves the first alone.
  if (window_ != nullptr) return fail("the main window exists already");
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // The label serves both as the widget name and as the window role.
  gtk_widget_set_name(GTK_WIDGET(window_), settings.label.c_str());
  gtk_window_set_role(window_, settings.label.c_str());
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_default_size(window_, settings.width, settings.height);
  GdkGeometry hints{};
  hints.min_width = settings.minWidth;
  hints.min_height = settings.minHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (auto icon = pixbufFromPng(settings.iconPng)) gtk_window_set_icon(window_, icon.get());
  g_signal_connect(window_, "destroy", G_CALLBACK(onWindowDestroyed), this);

  // The view is built from the shared context and content manager, so schemes, scripts and
  // handlers registered earlier apply to it.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       content_.get(), nullptr));
  WebKitSettings* web = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(web, options_.developerTools);
  webkit_settings_set_enable_write_console_messages_to_stdout(web, options_.consoleToStdout);
  webkit_settings_set_enable_media_stream(web, TRUE);
  webkit_settings_set_enable_webrtc(web, TRUE);
  webkit_settings_set_enable_mediasource(web, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(web, FALSE);
  // This matches avoidSoftwareGl: without a render node, WebKit never uses hardware acceleration.
  if (!hasGpuRenderNode()) {
    webkit_settings_set_hardware_acceleration_policy(web, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  webkit_settings_set_allow_file_access_from_file_urls(web, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(web, FALSE);
  g_signal_connect(view_, "permission-request", G_CALLBACK(onPermissionRequest), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  // Only connected when traceLoading was called before this point.
  if (loadingObserver_) g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Loading starts before the window is mapped: the web process launches
  // while GTK realises and shows the window.
  webkit_web_view_load_uri(view_, settings.url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  return {};
}

std::string GtkWebViewHost::currentUri() const {
  // Gives "" before a window exists, after it is destroyed, and before the view has a URI.
  const char* uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
  return uri != nullptr ? uri : "";
}

void GtkWebViewHost::evaluate(const std::string& script) {
  if (view_ == nullptr) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      "veyra://bridge", nullptr, nullptr, nullptr);
}

// Runs the task once on the main loop at default priority. GLib allows g_idle_add_full from any
// thread, so workers can hand results back this way.
void GtkWebViewHost::post(std::function<void()> task) {
  using Task = std::function<void()>;
  // The idle source owns the task and deletes it when it is removed.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Task>(std::move(task)).release(), [](gpointer data) { delete static_cast<Task*>(data); });
}

// Without a window the result is default-constructed. The inner values come from GTK's position
// and size; the outer ones start equal to them and are replaced by the frame extents once the
// window is realised.
WindowState GtkWebViewHost::windowState() const {
  WindowState state;
  if (window_ == nullptr) return state;
  GtkWidget* widget = GTK_WIDGET(window_);
  const char* title = gtk_window_get_title(window_);
  state.title = title != nullptr ? title : "";
  int x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &w, &h);
  state.scaleFactor = gtk_widget_get_scale_factor(widget);
  state.innerPosition = state.outerPosition = {static_cast<double>(x), static_cast<double>(y)};
  state.innerSize = {w, h};
  state.outerSize = {w, h};
  // Only a realised window has a GdkWindow. Before that, the state flags keep their default values
  // and outer equals inner.
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    state.outerPosition = {static_cast<double>(frame.x), static_cast<double>(frame.y)};
    state.outerSize = {frame.width, frame.height};
    const GdkWindowState flags = gdk_window_get_state(gdk);
    state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    state.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
    state.alwaysOnTop = (flags & GDK_WINDOW_STATE_ABOVE) != 0;
  }
  state.focused = gtk_window_is_active(window_);
  state.decorated = gtk_window_get_decorated(window_);
  state.resizable = gtk_window_get_resizable(window_);
  state.visible = gtk_widget_get_visible(widget);

  gboolean dark = FALSE;
  // The theme reflects GTK's prefer-dark setting for this process.
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  state.theme = dark ? "dark" : "light";

  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* current = gtk_widget_get_window(widget) != nullptr
                            ? gdk_display_get_monitor_at_window(display, gtk_widget_get_window(widget))
                            : nullptr;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    const char* model = gdk_monitor_get_model(monitor);
    state.monitors.push_back({model != nullptr ? model : "", {static_cast<double>(geometry.x), static_cast<double>(geometry.y)},
                              {geometry.width, geometry.height}, static_cast<double>(gdk_monitor_get_scale_factor(monitor))});
    // Indices into `monitors`; either stays at its default when no monitor matches.
    if (monitor == current) state.currentMonitor = state.monitors.size() - 1;
    if (monitor == primary) state.primaryMonitor = state.monitors.size() - 1;
  }
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int px = 0, py = 0;
      gdk_device_get_position(pointer, nullptr, &px, &py);
      state.cursor = Point{static_cast<double>(px), static_cast<double>(py)};
    }
  }
  return state;
}

void GtkWebViewHost::toggleMaximize() {
  if (window_ == nullptr) return;
  if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
  else gtk_window_maximize(window_);
}

void GtkWebViewHost::toggleDeveloperTools() {
  // Does nothing unless developer tools were enabled in the options. An attached inspector, or one
  // open in its own window, is closed; otherwise it is shown.
  if (view_ == nullptr || !options_.developerTools) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
}

int GtkWebViewHost::runEventLoop() {
  // Without a window there is nothing to run, and the stored exit code is returned at once.
  if (window_ == nullptr) return exitCode_;
  running_ = true;
  gtk_main();
  running_ = false;
  return exitCode_;
}

void GtkWebViewHost::quit(int exitCode) {
  exitCode_ = exitCode;
  // Calling this before the loop runs only records the code; gtk_main_quit is called only while
  // the loop is running.
  if (running_) gtk_main_quit();
}

void GtkWebViewHost::onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkWebViewHost*>(data);
  const auto handler = self->schemes_.find(webkit_uri_scheme_request_get_scheme(request));
  // A scheme with no handler in `schemes_` is answered with a not-found error.
  if (handler == self->schemes_.end()) {
    const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown scheme"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // Answering can take milliseconds (the largest embedded files decompress to
  // megabytes), so the handler runs on a worker; the response is handed to
  // WebKit back on the main loop, where the request came from.
  struct Job {
    // A copy of the handler, so replacing the scheme's handler later does not touch a request
    // already in flight.
    SchemeHandler handler;
    std::string path;
    SchemeResponse response;
  };
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null request path becomes "".
  auto job = std::make_unique<Job>(Job{handler->second, path != nullptr ? path : "", {}});
  const auto task = adoptRef(g_task_new(request, nullptr, finishSchemeRequest, nullptr));
  // The task data owns the job and deletes it when the task is finalised, after
  // finishSchemeRequest has run.
  g_task_set_task_data(task.get(), job.release(), [](gpointer owned) { delete static_cast<Job*>(owned); });
  g_task_run_in_thread(task.get(), [](GTask* running, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Job*>(data);
    job->response = job->handler(job->path);
    // The result points into the job, which the task data owns, so no free function is given.
    g_task_return_pointer(running, &job->response, nullptr);
  });
}

// GTask runs this callback in the main context the task was created in, where WebKit expects the
// request to finish.
void GtkWebViewHost::finishSchemeRequest(GObject* source, GAsyncResult* result, gpointer) {
  auto* answer = static_cast<SchemeResponse*>(g_task_propagate_pointer(G_TASK(result), nullptr));
  auto* request = WEBKIT_URI_SCHEME_REQUEST(source);
  // The bytes hand the body to the stream without a copy; they delete it when done.
  auto body = std::make_unique<std::string>(std::move(answer->body));
  const auto length = static_cast<gint64>(body->size());
  const GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, body.get()));
  // Released only after the GBytes is set up to delete the string, so exactly one owner frees it.
  body.release();
  auto stream = adoptRef(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adoptRef(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer->status), answer->reason.c_str());
  webkit_uri_scheme_response_set_content_type(response.get(), answer->contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // Set after the custom headers, so the content type from the response field wins over any
  // Content-Type entry in the list.
  soup_message_headers_set_content_type(headers, answer->contentType.c_str(), nullptr);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean GtkWebViewHost::onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer data) {
  auto* self = static_cast<GtkWebViewHost*>(data);
  // The reply can be answered later, even after this handler returns, because the callback holds
  // the shared PendingReply.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  bridge::ReplyFn answer = [pending](std::string text) {
    const auto result = adoptRef(jsc_value_new_string(pending->context.get(), text.c_str()));
    webkit_script_message_reply_return_value(pending->reply.get(), result.get());
  };
  if (!jsc_value_is_string(value) || !self->messageHandler_) {
    // A non-string message, or one arriving while no handler is set, gets an error reply at once,
    // so every message is answered.
    answer(bridge::errorReply("malformed bridge message"));
    return TRUE;
  }
  GCharPtr body(jsc_value_to_string(value));
  self->messageHandler_(body.get(), std::move(answer));
  // TRUE tells WebKit the reply is handled here, now or later through `answer`.
  return TRUE;
}

void GtkWebViewHost::onTraceMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<GtkWebViewHost*>(data);
  GCharPtr uri(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  if (self->loadingObserver_) self->loadingObserver_("first-script", uri ? uri.get() : "");
}

gboolean GtkWebViewHost::onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  auto* self = static_cast<GtkWebViewHost*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string origin = originOf(uri != nullptr ? uri : "");
  const auto& trustedOrigins = self->options_.trustedOrigins;
  // The origin of the view's current URI must equal one of the trusted origins exactly.
  const bool trusted = std::find(trustedOrigins.begin(), trustedOrigins.end(), origin) != trustedOrigins.end();
  // Calls and attachments need the camera, the microphone and the clipboard;
  // nothing else is granted, and nothing at all to pages of other origins.
  const bool known = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) ||
                     WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request) ||
                     WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request);
  if (trusted && known) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
  // TRUE marks the request as decided, so WebKit does not apply its default handling.
  return TRUE;
}

GtkWidget* GtkWebViewHost::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // Returning no view means WebKit opens no new window.
  return nullptr;  // one window only; links meant for new windows go to the system browser
}

void GtkWebViewHost::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  std::fprintf(stderr, "[Host] the web process ended (%s); reloading\n",
               reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory or terminated");
  // Reloads on every termination, whatever the reason.
  webkit_web_view_reload(view);
}

void GtkWebViewHost::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkWebViewHost*>(data);
  // Only finished loads are reported, and only while an observer is set.
  if (event != WEBKIT_LOAD_FINISHED || !self->loadingObserver_) return;
  const char* uri = webkit_web_view_get_uri(view);
  self->loadingObserver_("loaded", uri != nullptr ? uri : "");
}

void GtkWebViewHost::onWindowDestroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkWebViewHost*>(data);
  // Clearing the pointers turns later window and view calls into no-ops, and a second createWindow
  // becomes possible.
  self->window_ = nullptr;
  self->view_ = nullptr;
  // Quitting here makes runEventLoop return with whatever exit code was last stored.
  if (self->running_) gtk_main_quit();
}

}  // namespace veyra::host
