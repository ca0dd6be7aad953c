#include "app/config_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace veyra::app {
namespace {

TEST(ConfigThread, RunsWithTheRequestedStackAndWaits) {
  std::size_t stack = 0;
  bool ran = false;
  ASSERT_TRUE(runOnThreadWithStack(kConfigThreadStack, [&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    // Uses more stack than a small default thread would allow.
    volatile char big[4 * 1024 * 1024];
    big[0] = 1;
    big[sizeof big - 1] = 1;
    ran = big[0] == 1;
  }));
  EXPECT_TRUE(ran);
  EXPECT_GE(stack, kConfigThreadStack);
}

TEST(ConfigThread, ReportsWhenNoThreadCanBeCreated) {
  bool ran = false;
  // A stack size beyond what the system can map.
  EXPECT_FALSE(runOnThreadWithStack(static_cast<std::size_t>(1) << 62, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace veyra::app
