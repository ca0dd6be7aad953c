#pragma once

#include <functional>

namespace veyra::bridge {

// Runs work on the thread that owns the web view. Answers to the page and
// callbacks into it must go through here; workers post, never touch the view.
class MainThread {
 public:
  virtual ~MainThread() = default;
  // Thread-safe; the task runs later on the main thread, in posting order.
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace veyra::bridge
