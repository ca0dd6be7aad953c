#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "bridge/main_thread.h"

namespace veyra::testing {

// Collects posted tasks; the test decides when (and in which order) they run.
class FakeMainThread final : public bridge::MainThread {
 public:
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Runs everything posted so far, including what those tasks post.
  void drain() {
    while (true) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  // Runs the posted tasks newest first (to model posts racing each other).
  void drainReversed() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(tasks_);
    }
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) (*it)();
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace veyra::testing
