#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/json.h"

namespace veyra::bridge {

class MainThread;

// "__CHANNEL__:<id>" → id; anything else → nothing.
std::optional<std::uint32_t> parseChannelArgument(const Json& value);

// Puts the frames of one channel back in index order: a frame whose
// predecessors have not arrived yet is held, and the end marker is released
// only after every message before it.
class ChannelSequencer {
 public:
  // Takes the frame with `index`; returns the frames that are now due, in order.
  std::vector<Json> accept(std::uint64_t index, Json frame);
  bool finished() const { return finished_; }

 private:
  std::uint64_t next_ = 0;
  std::map<std::uint64_t, Json> held_;
  bool finished_ = false;
};

// The shell's end of a channel: messages may be sent from any thread; they
// reach the page's callback as {index, message} and finally {index, end}.
class Channel {
 public:
  using Deliver = std::function<void(std::uint32_t callbackId, const Json& frame)>;  // main thread

  Channel(std::uint32_t callbackId, MainThread& mainThread, Deliver deliver);

  void send(Json message);
  void end();

 private:
  struct State {
    std::mutex mutex;
    std::uint64_t nextIndex = 0;
    bool ended = false;
    ChannelSequencer sequencer;  // main thread only
  };
  void post(std::uint64_t index, Json frame);

  std::uint32_t callbackId_;
  MainThread* mainThread_;
  Deliver deliver_;
  std::shared_ptr<State> state_;
};

}  // namespace veyra::bridge
