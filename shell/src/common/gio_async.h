#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

namespace veyra {

// A C++ callable as the completion of a GIO asynchronous call: pass
// `asyncCallback` as the callback and `asyncData(...)` as its user data. The
// call owns the callable until it completes, on the main loop.
using AsyncDone = std::function<void(GObject* source, GAsyncResult* result)>;

inline gpointer asyncData(AsyncDone done) { return std::make_unique<AsyncDone>(std::move(done)).release(); }

inline void asyncCallback(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<AsyncDone> done(static_cast<AsyncDone*>(data));
  (*done)(source, result);
}

}  // namespace veyra
