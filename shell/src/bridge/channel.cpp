/*
 * Streams ordered frames to a page callback. A Channel numbers each message under a mutex and
 * posts it to the main thread. There, a shared sequencer releases frames strictly by index, holds
 * early frames until the gap fills, and stops after the end frame. The state is held through a
 * shared pointer, so posted tasks keep it alive after the Channel is gone.
 */
#include "bridge/channel.h"

#include <charconv>
#include <string>

#include "bridge/main_thread.h"

namespace veyra::bridge {

namespace {
constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
}

std::optional<std::uint32_t> parseChannelArgument(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  // rfind at position 0 tests only for the prefix.
  if (text.rfind(kChannelPrefix, 0) != 0) return std::nullopt;
  const char* first = text.data() + kChannelPrefix.size();
  const char* last = text.data() + text.size();
  std::uint32_t id = 0;
  const auto [end, ec] = std::from_chars(first, last, id);
  // Accepts at least one digit, only digits up to the end, and a value that fits 32 bits. For
  // example, "__CHANNEL__:42" gives 42, while "__CHANNEL__:", "__CHANNEL__:42x" and
  // "__CHANNEL__:4294967296" give nothing.
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return id;
}

std::vector<Json> ChannelSequencer::accept(std::uint64_t index, Json frame) {
  std::vector<Json> due;
  // Frames arriving after the end frame are dropped as well.
  if (finished_ || index < next_ || held_.count(index) != 0) return due;  // late duplicates are dropped
  held_.emplace(index, std::move(frame));
  // For example, with next_ at 0, frame 1 is held and nothing is due. Frame 0 then releases both 0
  // and 1, leaving next_ at 2.
  for (auto it = held_.find(next_); it != held_.end(); it = held_.find(next_)) {
    const bool isEnd = it->second.contains("end");
    due.push_back(std::move(it->second));
    held_.erase(it);
    ++next_;
    if (isEnd) {
      finished_ = true;
      // Frames held beyond the end frame are discarded, and any later frame is refused by the
      // check above.
      held_.clear();
      break;
    }
  }
  return due;
}

Channel::Channel(std::uint32_t callbackId, MainThread& mainThread, Deliver deliver)
    : callbackId_(callbackId), mainThread_(&mainThread), deliver_(std::move(deliver)),
      state_(std::make_shared<State>()) {}

void Channel::send(Json message) {
  std::uint64_t index = 0;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->ended) return;
    // Indices are taken under the lock, so concurrent senders get distinct increasing numbers.
    // Posting happens outside the lock, so tasks may reach the main thread out of order, and the
    // sequencer reorders them.
    index = state_->nextIndex++;
  }
  post(index, Json{{"index", index}, {"message", std::move(message)}});
}

void Channel::end() {
  std::uint64_t index = 0;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->ended) return;
    // The end frame takes the last index, and no later send can take a larger one.
    state_->ended = true;
    index = state_->nextIndex++;
  }
  post(index, Json{{"index", index}, {"end", true}});
}

void Channel::post(std::uint64_t index, Json frame) {
  // The task holds its own copies of the state and deliver function, so it runs correctly even
  // after this Channel is destroyed.
  mainThread_->post([state = state_, deliver = deliver_, id = callbackId_, index, frame = std::move(frame)]() mutable {
    for (const auto& due : state->sequencer.accept(index, std::move(frame))) deliver(id, due);
  });
}

}  // namespace veyra::bridge
