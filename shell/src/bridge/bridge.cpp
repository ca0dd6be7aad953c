/*
 * Receives page messages, parses them into an envelope, and dispatches a registered handler only
 * after three checks. The first is the per-launch secret. The second is the claimed origin, tested
 * against both the allowed list and the document the view shows. The third is the permission
 * table. Handlers answer through an Invocation whose shared Answer lets at most one reply through
 * and posts it to the main thread. If the last copy is dropped unanswered, a fixed error goes out
 * instead. emit and channelFor push data into the page only while the shown document has an
 * allowed origin.
 */
#include "bridge/bridge.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

#include "bridge/main_thread.h"

namespace veyra::bridge {
namespace {

// Text from the page bound for the shell's log, with control characters
// written out, so that a call cannot forge log lines or send escape sequences
// to the terminal.
std::string forLog(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x20 upward, except DEL, pass through unchanged, including UTF-8 bytes of 0x80
    // and above. A newline becomes the four characters "\x0a".
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
      continue;
    }
    // "\x", two hex digits and the terminating zero fill exactly five bytes.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    out += escaped;
  }
  return out;
}

}  // namespace

struct Invocation::Answer {
  Answer(ReplyFn r, MainThread& m) : reply(std::move(r)), mainThread(m) {}
  // Runs when the last Invocation copy releases the Answer; if nothing was sent yet, the call
  // fails with the fixed message.
  ~Answer() {
    // exchange lets exactly one of send and the destructor win, even when they run on different
    // threads.
    if (!done.exchange(true)) {
      mainThread.post([reply = std::move(reply)] { reply(errorReply("the command ended without an answer")); });
    }
  }
  void send(std::string text) {
    if (done.exchange(true)) return;
    // Whatever thread calls resolve or reject, the page's reply function runs only on the main
    // thread.
    mainThread.post([reply = reply, text = std::move(text)] { reply(text); });
  }
  ReplyFn reply;
  MainThread& mainThread;
  std::atomic<bool> done{false};
};

Invocation::Invocation(std::string command, Json args, ReplyFn reply, MainThread& mainThread)
    : command_(std::move(command)), args_(std::move(args)),
      answer_(std::make_shared<Answer>(std::move(reply), mainThread)) {}

// With the default argument this yields {"ok":null}.
void Invocation::resolve(Json value) const { answer_->send(okReply(value)); }
void Invocation::reject(std::string message) const { answer_->send(errorReply(message)); }
void Invocation::settle(const Result<void>& outcome) const {
  if (outcome) resolve();
  else reject(outcome.error().message);
}

Result<CallEnvelope> parseEnvelope(std::string_view body) {
  // Exceptions are off, so invalid JSON yields a discarded value and does not throw.
  const Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return fail("malformed bridge message");
  CallEnvelope envelope;
  // Absent members read as empty strings; an empty secret or origin then fails the checks in
  // handle.
  envelope.command = stringMember(message, "cmd").value_or("");
  envelope.origin = stringMember(message, "origin").value_or("");
  envelope.secret = stringMember(message, "secret").value_or("");
  if (envelope.command.empty()) return fail("bridge message without a command");
  // An absent or null "args" keeps the default empty object; arrays and scalars are rejected.
  if (const auto it = message.find("args"); it != message.end() && !it->is_null()) {
    if (!it->is_object()) return fail("command arguments must be an object");
    envelope.args = *it;
  }
  return envelope;
}

std::string okReply(const Json& value) { return toJsonText(Json{{"ok", value}}); }
std::string errorReply(std::string_view message) { return toJsonText(Json{{"error", std::string(message)}}); }

Bridge::Bridge(Options options, MainThread& mainThread, PageAccess& page)
    : options_(std::move(options)), mainThread_(mainThread), page_(page) {}

void Bridge::registerCommand(std::string command, Handler handler) {
  handlers_[std::move(command)] = std::move(handler);
}

bool Bridge::originAllowed(std::string_view origin) const {
  return std::find(options_.origins.begin(), options_.origins.end(), origin) != options_.origins.end();
}

void Bridge::handle(std::string_view body, ReplyFn reply) {
  auto parsed = parseEnvelope(body);
  if (!parsed) {
    reply(errorReply(parsed.error().message));
    return;
  }
  CallEnvelope call = std::move(parsed).value();
  const auto refuse = [&](const std::string& why) {
    // The command is cut to 200 characters and escaped before it reaches the log.
    const std::string command = forLog(std::string_view(call.command).substr(0, 200));
    std::fprintf(stderr, "[Bridge] refused %s: %s\n", command.c_str(), forLog(why).c_str());
    reply(errorReply(why));
  };

  const std::string& secret = options_.secret;
  // Sizes are compared first because sodium_memcmp compares equal lengths; its running time does
  // not depend on where the bytes differ. An empty configured secret refuses every call.
  if (call.secret.size() != secret.size() || secret.empty() ||
      sodium_memcmp(call.secret.data(), secret.data(), secret.size()) != 0) {
    refuse("call refused: it does not carry this window's bridge key");
    return;
  }
  const std::string shownOrigin = originOf(page_.currentUri());
  if (!originAllowed(call.origin) || call.origin != shownOrigin) {
    refuse("call refused: origin \"" + call.origin.substr(0, 200) + "\" may not call native commands");
    return;
  }
  if (auto refusal = options_.permissions.check(options_.windowLabel, call.command, call.args)) {
    refuse(*refusal);
    return;
  }
  const auto handler = handlers_.find(call.command);
  if (handler == handlers_.end()) {
    // Unknown commands get a direct error without the refusal log line.
    reply(errorReply("command \"" + call.command + "\" is not available in this shell"));
    return;
  }
  // The reply moves into the invocation only after every check has passed.
  const Invocation invocation(call.command, std::move(call.args), std::move(reply), mainThread_);
  try {
    // If the handler throws after it has already answered, the done flag makes the reject below do
    // nothing.
    handler->second(invocation);
  } catch (const std::exception& error) {
    // Malformed arguments from the page must fail the call, not the shell.
    invocation.reject(std::string("invalid arguments for ") + call.command + ": " + error.what());
  }
}

void Bridge::emit(std::uint32_t callbackId, const Json& payload) {
  // This is checked on each emit, because the page may have navigated since the channel was
  // created.
  if (!originAllowed(originOf(page_.currentUri()))) return;  // the view left our pages: nothing goes out
  // The payload is spliced in as JSON text, and nothing runs unless the page defined
  // __VEYRA_IPC_DELIVER__.
  page_.evaluate("window.__VEYRA_IPC_DELIVER__ && window.__VEYRA_IPC_DELIVER__(" + std::to_string(callbackId) + ", " +
                 toJsonText(payload) + ");");
}

std::optional<Channel> Bridge::channelFor(const Json& argument) {
  const auto id = parseChannelArgument(argument);
  if (!id) return std::nullopt;
  // The deliver function captures this bridge, so frames reach the page only while the bridge
  // exists.
  return Channel(*id, mainThread_, [this](std::uint32_t callbackId, const Json& frame) { emit(callbackId, frame); });
}

}  // namespace veyra::bridge
