/*
 * Runs one job synchronously on a fresh pthread whose stack size the caller chooses, blocking
 * until the job returns.
 */
#include "app/config_thread.h"

#include <pthread.h>

namespace veyra::app {

bool runOnThreadWithStack(std::size_t stackSize, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // A size the system rejects, such as one below its minimum, means no thread starts and the
  // function returns false.
  const bool sized = pthread_attr_setstacksize(&attributes, stackSize) == 0;
  pthread_t thread{};
  const auto body = [](void* data) -> void* {
    // The name "config" identifies the thread in thread listings and debuggers.
    pthread_setname_np(pthread_self(), "config");
    (*static_cast<std::function<void()>*>(data))();
    return nullptr;
  };
  std::function<void()> job = work;  // lives until the join below
  const bool created = sized && pthread_create(&thread, &attributes, body, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace veyra::app
