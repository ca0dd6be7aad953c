#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace veyra::services {

// Background work of one service. Each job runs on its own thread; when the
// owner goes away every job is asked to stop and joined.
class WorkerThreads {
 public:
  WorkerThreads() = default;
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { stopAll(); }

  // Starts `job`; the returned source stops it (cancellation).
  std::stop_source run(std::function<void(std::stop_token)> job) {
    std::lock_guard lock(mutex_);
    prune();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto& worker = workers_.emplace_back();
    worker.done = done;
    worker.thread = std::jthread([job = std::move(job), done](std::stop_token stop) {
      job(stop);
      done->store(true);
    });
    return worker.thread.get_stop_source();
  }

  void stopAll() {
    std::list<Worker> stopping;
    {
      std::lock_guard lock(mutex_);
      stopping.swap(workers_);
    }
    for (auto& w : stopping) w.thread.request_stop();
    stopping.clear();  // joins
  }

 private:
  struct Worker {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void prune() {
    workers_.remove_if([](const Worker& w) { return w.done->load(); });
  }
  std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace veyra::services
