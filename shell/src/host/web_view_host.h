#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/main_thread.h"
#include "common/result.h"
#include "common/web_response.h"

namespace veyra::host {

struct WindowSettings {
  std::string label;
  std::string title;
  std::string url;  // what the web view loads first
  int width = 0, height = 0;
  int minWidth = 0, minHeight = 0;
  std::string iconPng;  // bytes of the window icon
};

using SchemeResponse = WebResponse;
// Receives the request path (no query or fragment). Runs on a worker thread:
// it must not touch the view, and what it uses must stay valid on its own.
using SchemeHandler = std::function<SchemeResponse(const std::string& path)>;

// A script run in the top-level document before any of its own scripts, only
// for documents of the listed origins.
struct InitScript {
  std::string source;
  std::vector<std::string> origins;
};

// A message from the page's bridge script; answer once through `reply`.
using MessageHandler = std::function<void(const std::string& body, bridge::ReplyFn reply)>;

struct Point {
  double x = 0, y = 0;
};
struct Size {
  int width = 0, height = 0;
};
struct Monitor {
  std::string name;
  Point position;
  Size size;
  double scaleFactor = 1;
};

// What the window queries of the core commands read.
struct WindowState {
  std::string title;
  Point innerPosition, outerPosition;
  Size innerSize, outerSize;
  double scaleFactor = 1;
  std::string theme;  // "light" or "dark"
  bool fullscreen = false, maximized = false, minimized = false, focused = false, decorated = true,
       resizable = true, visible = true, alwaysOnTop = false;
  std::vector<Monitor> monitors;
  std::optional<std::size_t> currentMonitor, primaryMonitor;
  std::optional<Point> cursor;
};

// The window and web view the shell runs in. The GTK/WebKit host implements
// it on Linux; another toolkit's web view can implement it elsewhere.
class WebViewHost : public bridge::PageAccess, public bridge::MainThread {
 public:
  ~WebViewHost() override = default;

  // Before the window exists:
  virtual void registerScheme(const std::string& scheme, SchemeHandler handler) = 0;
  virtual void addInitScript(InitScript script) = 0;
  virtual void setMessageHandler(MessageHandler handler) = 0;
  // Start-up diagnostics: called with "first-script" when a top-level
  // document's first script is about to run and "loaded" when it finished loading.
  virtual void traceLoading(std::function<void(const std::string& event, const std::string& uri)> observer) = 0;

  // Creates the window and its web view, loading `settings.url`.
  virtual Result<void> createWindow(const WindowSettings& settings) = 0;

  virtual WindowState windowState() const = 0;
  virtual void toggleMaximize() = 0;
  virtual void toggleDeveloperTools() = 0;

  // Runs until the window closes or quit() is called; returns the exit code.
  virtual int runEventLoop() = 0;
  virtual void quit(int exitCode) = 0;
};

}  // namespace veyra::host
