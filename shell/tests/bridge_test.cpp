/*
 * Drives Bridge through its public calls with a fake page and a fake main thread. Each test
 * registers handlers, feeds a JSON message to handle(), drains the tasks queued on the main thread
 * and then inspects the JSON reply. Because the fixture's call() helper drains before returning,
 * the reply it gives includes answers sent from posted work. Every handler registered in SetUp
 * bumps the shared counter ran, which is how the refusal tests show that no handler ran. Separate
 * tests cover logging of refused calls, emit() delivery to the page, and originOf().
 */
#include "bridge/bridge.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_main_thread.h"

namespace veyra::bridge {
namespace {

// Stands in for the web view. uri is what currentUri() reports, so a test can move the page to
// another address, and every evaluated script is kept in scripts for later checks.
class FakePage final : public PageAccess {
 public:
  std::string uri = "veyra://app/index.html";
  std::vector<std::string> scripts;
  std::string currentUri() const override { return uri; }
  void evaluate(const std::string& script) override { scripts.push_back(script); }
};

// A 64-character key. The wrong-key case below differs from it in content only, and the short-key
// case differs in length.
const std::string kKey(64, 'k');

class BridgeTest : public ::testing::Test {
 protected:
  testing::FakeMainThread main;
  FakePage page;
  // The bridge gets the key, one allowed origin, a window label and the main-window permission
  // table. message() copies the same key and origin, so by default a message passes those checks.
  Bridge bridge{{kKey, {"veyra://app"}, "main", PermissionTable::forMainWindow()}, main, page};
  int ran = 0;

  void SetUp() override {
    bridge.registerCommand("plugin:app|version", [this](const Invocation& call) {
      ++ran;
      call.resolve("0.0.73");
    });
    bridge.registerCommand("plugin:shell|open", [this](const Invocation& call) {
      ++ran;
      call.resolve();
    });
  }

  // Sends one message and returns the answer the page would get.
  Json call(const Json& message) {
    Json answer;
    // The reply may come straight from handle() or from a task posted to main, so drain() runs
    // before answer is returned. If nothing replied, answer stays a null Json.
    bridge.handle(message.dump(), [&](std::string text) { answer = Json::parse(text); });
    main.drain();
    return answer;
  }
  Json message(const std::string& cmd, Json args = Json::object()) {
    // Builds a message that passes the key and origin checks. Tests then erase or overwrite one
    // field so that exactly one check fails.
    return Json{{"cmd", cmd}, {"args", std::move(args)}, {"origin", "veyra://app"}, {"secret", kKey}};
  }
};

TEST_F(BridgeTest, AnswersAnAllowedCall) {
  EXPECT_EQ(call(message("plugin:app|version")), (Json{{"ok", "0.0.73"}}));
  EXPECT_EQ(ran, 1);
}

TEST_F(BridgeTest, RefusedCallsFailAndRunNothing) {
  struct Case {
    const char* name;
    Json message;
    const char* error;  // part of the refusal
  };
  auto noKey = message("plugin:app|version");
  noKey.erase("secret");
  auto wrongKey = message("plugin:app|version");
  wrongKey["secret"] = std::string(64, 'x');
  auto shortKey = message("plugin:app|version");
  shortKey["secret"] = "k";
  auto otherOrigin = message("plugin:app|version");
  otherOrigin["origin"] = "https://evil.example";
  auto noOrigin = message("plugin:app|version");
  noOrigin.erase("origin");
  // Each case breaks one condition, and its error text only has to appear somewhere in the reply's
  // error string. For example, "key" covers all three key variants. The shell open case is a
  // registered command whose path argument is refused.
  const Case cases[] = {
      {"no key", noKey, "key"},
      {"wrong key", wrongKey, "key"},
      {"short key", shortKey, "key"},
      {"other origin", otherOrigin, "origin"},
      {"no origin", noOrigin, "origin"},
      {"not in the table", message("plugin:fs|read_file", {{"path", "/etc/passwd"}}), "not allowed"},
      {"outside the scope", message("plugin:shell|open", {{"path", "file:///etc/passwd"}}), "may not be opened"},
      {"arguments not an object", message("plugin:app|version", Json::array({1})), "object"},
  };
  for (const auto& c : cases) {
    const Json answer = call(c.message);
    ASSERT_TRUE(answer.contains("error")) << c.name;
    EXPECT_NE(answer["error"].get<std::string>().find(c.error), std::string::npos) << c.name << ": " << answer;
  }
  // ran is checked once, after all eight cases, so a handler run in any of them fails the test.
  // That includes the registered shell open command refused for its path.
  EXPECT_EQ(ran, 0);
}

TEST_F(BridgeTest, RefusalsAreLoggedWithoutThePagesControlCharacters) {
  auto otherOrigin = message("plugin:app|version");
  otherOrigin["origin"] = "https://evil.example\r\n[Bridge] forged line";
  ::testing::internal::CaptureStderr();
  // The command name carries an escape, a bell and a newline. The origin above carries CR LF, and
  // both refusals are logged.
  call(message("plugin:fs|read_file\x1b]0;title\x07\n[Bridge] forged line"));
  call(otherOrigin);
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Two refusals give two newlines, so any raw newline taken from the page's text would add a
  // line.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  EXPECT_EQ(log.find_first_of("\x1b\x07\r"), std::string::npos) << log;
  // The newline shows up as \x0a, so control characters are written as two-digit hex escapes
  // rather than dropped.
  EXPECT_NE(log.find("plugin:fs|read_file\\x1b]0;title\\x07\\x0a[Bridge] forged line"), std::string::npos) << log;
}

// The check uses the page's current URI and not only the message's origin field. A message with
// the right origin is refused while the page shows another site.
TEST_F(BridgeTest, TheShownDocumentMustBeOurs) {
  page.uri = "https://example.org/page";  // the view navigated away; a stale script claims our origin
  EXPECT_TRUE(call(message("plugin:app|version")).contains("error"));
  EXPECT_EQ(ran, 0);
  // A path and query on our origin still pass, so only the origin part of the URI is compared.
  page.uri = "veyra://app/im?x=1";
  EXPECT_FALSE(call(message("plugin:app|version")).contains("error"));
}

TEST_F(BridgeTest, AllowedButUnimplementedCommandsFail) {
  // plugin:menu|new has no registered handler. The test expects it to pass the permission table
  // yet get a "not available" error.
  const Json answer = call(message("plugin:menu|new"));
  EXPECT_NE(answer["error"].get<std::string>().find("not available"), std::string::npos);
}

TEST_F(BridgeTest, MalformedMessages) {
  // The bodies are empty, not JSON, a JSON array, missing cmd, and a non-string cmd. Each gets an
  // error reply without main being drained.
  for (const char* body : {"", "not json", "[]", "{\"args\":{}}", "{\"cmd\":42}"}) {
    Json answer;
    bridge.handle(body, [&](std::string text) { answer = Json::parse(text); });
    EXPECT_TRUE(answer.contains("error")) << body;
  }
}

TEST_F(BridgeTest, UnansweredInvocationsFailTheCall) {
  // This handler returns without resolving or rejecting. The test expects the bridge itself to
  // answer the call with an error.
  bridge.registerCommand("plugin:process|exit", [](const Invocation&) {});
  EXPECT_NE(call(message("plugin:process|exit"))["error"].get<std::string>().find("without an answer"),
            std::string::npos);
}

// The handler's exception becomes an "invalid arguments" reply for that call only. A later call on
// the same command with a number still resolves with 3.5.
TEST_F(BridgeTest, AHandlerThatThrowsFailsOnlyTheCall) {
  bridge.registerCommand("plugin:window|monitor_from_point", [](const Invocation& call) {
    call.resolve(call.args().value("x", 0.0));  // throws for a string
  });
  const Json answer = call(message("plugin:window|monitor_from_point", {{"x", "left"}}));
  EXPECT_NE(answer["error"].get<std::string>().find("invalid arguments"), std::string::npos) << answer;
  EXPECT_EQ(call(message("plugin:window|monitor_from_point", {{"x", 3.5}})), (Json{{"ok", 3.5}}));
}

TEST_F(BridgeTest, OnlyTheFirstAnswerCounts) {
  bridge.registerCommand("plugin:process|exit", [](const Invocation& call) {
    call.resolve(1);
    call.reject("late");
    call.resolve(2);
  });
  int answers = 0;
  // Counts replies directly instead of using call(), which would keep only the last one. Only
  // resolve(1) may reach the page.
  bridge.handle(message("plugin:process|exit").dump(), [&](std::string text) {
    ++answers;
    EXPECT_EQ(Json::parse(text), (Json{{"ok", 1}}));
  });
  main.drain();
  EXPECT_EQ(answers, 1);
}

TEST_F(BridgeTest, CallbacksReachOnlyOurDocuments) {
  // The payload holds a closing script tag and U+2028. The checked prefix shows the script calls
  // the deliver function with id 5 and the object as its second argument.
  bridge.emit(5, Json{{"a", "</script>\u2028"}});
  ASSERT_EQ(page.scripts.size(), 1u);
  EXPECT_NE(page.scripts[0].find("__VEYRA_IPC_DELIVER__(5, {\"a\":\"</script>"), std::string::npos);
  page.uri = "https://example.org/";
  // Once the page has moved to another origin, emit() evaluates nothing, so scripts still holds
  // one entry.
  bridge.emit(5, Json{{"secret", "data"}});
  EXPECT_EQ(page.scripts.size(), 1u);
}

TEST(Origin, OfUris) {
  struct Case {
    const char* uri;
    const char* origin;
  };
  // originOf lower-cases scheme and host, keeps the port, and drops path, query and fragment. A
  // URI with user info, no host, or an opaque form like about:blank gives an empty string.
  const Case cases[] = {
      {"veyra://app/index.html", "veyra://app"},  {"veyra://app", "veyra://app"},
      {"VEYRA://APP/x", "veyra://app"},            {"http://127.0.0.1:5173/x?y#z", "http://127.0.0.1:5173"},
      {"https://user@evil.example/", ""},          {"about:blank", ""},
      {"", ""},                                    {"veyra:///index.html", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(originOf(c.uri), c.origin) << c.uri;
}

}  // namespace
}  // namespace veyra::bridge
