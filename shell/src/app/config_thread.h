#pragma once

#include <cstddef>
#include <functional>

namespace veyra::app {

inline constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;  // 8 MiB

// Runs `work` on a new thread with `stackSize` bytes of stack and waits for
// it. False when the thread could not be created (nothing ran).
bool runOnThreadWithStack(std::size_t stackSize, const std::function<void()>& work);

}  // namespace veyra::app
