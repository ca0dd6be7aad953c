#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/channel.h"
#include "bridge/permissions.h"
#include "common/json.h"
#include "common/result.h"
#include "common/url.h"

namespace veyra::bridge {

class MainThread;

// The page as the bridge needs it: which document is shown, and a way to run
// a script in it (main thread only).
class PageAccess {
 public:
  virtual ~PageAccess() = default;
  virtual std::string currentUri() const = 0;
  virtual void evaluate(const std::string& script) = 0;
};

// One message from the page's bridge object.
struct CallEnvelope {
  std::string command;
  Json args = Json::object();
  std::string origin;
  std::string secret;
};

Result<CallEnvelope> parseEnvelope(std::string_view body);

// Answer text sent back to the page: {"ok": value} or {"error": message}.
std::string okReply(const Json& value);
std::string errorReply(std::string_view message);

using ReplyFn = std::function<void(std::string answer)>;

// A call that passed every check. Answer it exactly once, from any thread;
// the answer is posted to the main thread. An invocation dropped without an
// answer fails the call.
class Invocation {
 public:
  Invocation(std::string command, Json args, ReplyFn reply, MainThread& mainThread);

  const std::string& command() const { return command_; }
  const Json& args() const { return args_; }

  void resolve(Json value = nullptr) const;
  void reject(std::string message) const;
  // Resolves with nothing on success, rejects with the error's message otherwise.
  void settle(const Result<void>& outcome) const;

 private:
  struct Answer;
  std::string command_;
  Json args_;
  std::shared_ptr<Answer> answer_;
};

class Bridge {
 public:
  using Handler = std::function<void(const Invocation&)>;

  struct Options {
    std::string secret;                // per launch, known only to the injected script
    std::vector<std::string> origins;  // origins whose top-level document may call
    std::string windowLabel;
    PermissionTable permissions;
  };

  Bridge(Options options, MainThread& mainThread, PageAccess& page);

  void registerCommand(std::string command, Handler handler);

  // A message from the page. Checks the secret, the origin (as claimed by the
  // script and as shown by the web view) and the permission table with its
  // scopes, in that order, before anything runs.
  void handle(std::string_view body, ReplyFn reply);

  // Calls a callback the page registered, if the shown document is still ours.
  void emit(std::uint32_t callbackId, const Json& payload);

  // The channel named by an argument ("__CHANNEL__:<id>"), or nothing.
  std::optional<Channel> channelFor(const Json& argument);

  // The per-launch key, for the injected bridge script only.
  const std::string& key() const { return options_.secret; }
  MainThread& mainThread() { return mainThread_; }

 private:
  bool originAllowed(std::string_view origin) const;

  Options options_;
  MainThread& mainThread_;
  PageAccess& page_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace veyra::bridge
