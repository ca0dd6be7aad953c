/*
 * Tests the content security policy helpers: the base policy, adding sources to script-src or
 * another named directive, making and inserting nonces, hashing inline scripts, and the filter for
 * loopback WebSocket sources. The HTML helpers are run on markup with a comment, a textarea, an
 * upper-case tag and tab-separated attributes, so only real script tags may be touched.
 */
#include "embed/csp.h"

#include <gtest/gtest.h>

#include <set>

#include "embed/html_scripts.h"

namespace veyra::embed {
namespace {

TEST(Csp, BasePolicyIsTheQuotedOne) {
  // The whole policy string is compared, so any change to a directive makes this fail, and the
  // expected strings below must change with it.
  EXPECT_EQ(kContentSecurityPolicy,
            "default-src 'self'; connect-src 'self' https: wss: http:; img-src 'self' data: blob: https: http:; "
            "media-src 'self' data: blob: https: http:; script-src 'self' 'unsafe-inline' 'unsafe-eval' "
            "'wasm-unsafe-eval' blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data: https:; "
            "frame-src 'self' https: http: blob:; worker-src 'self' blob:");
}

TEST(Csp, SourcesAreAppendedToScriptSrcInOrder) {
  // The sources go at the end of the existing script-src list, after blob:, in the order given.
  const std::string policy =
      withScriptSources(kContentSecurityPolicy, {"'sha256-AAA='", "'sha256-BBB='", nonceSource("n0nce")});
  EXPECT_EQ(policy,
            "default-src 'self'; connect-src 'self' https: wss: http:; img-src 'self' data: blob: https: http:; "
            "media-src 'self' data: blob: https: http:; script-src 'self' 'unsafe-inline' 'unsafe-eval' "
            "'wasm-unsafe-eval' blob: 'sha256-AAA=' 'sha256-BBB=' 'nonce-n0nce'; style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data: https:; frame-src 'self' https: http: blob:; worker-src 'self' blob:");
  // No sources: the policy is unchanged.
  EXPECT_EQ(withScriptSources(kContentSecurityPolicy, {}), kContentSecurityPolicy);
  // Without a script-src directive one is added rather than widening default-src.
  EXPECT_EQ(withScriptSources("default-src 'self'", {"'nonce-x'"}), "default-src 'self'; script-src 'self' 'nonce-x'");
  // "script-src-elem" is another directive.
  EXPECT_EQ(withScriptSources("script-src-elem 'self'; script-src 'self'", {"'nonce-x'"}),
            "script-src-elem 'self'; script-src 'self' 'nonce-x'");
}

TEST(Csp, NoncesAreFreshAndWellFormed) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string nonce = makeNonce();
    // 24 characters from the base64 alphabet with no padding is the length 18 bytes fill exactly.
    // Fifty calls must never repeat a value.
    EXPECT_EQ(nonce.size(), 24u);
    EXPECT_EQ(nonce.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
              std::string::npos);
    EXPECT_TRUE(seen.insert(nonce).second);
  }
}

TEST(Csp, NonceGoesIntoInlineScriptsOnly) {
  const std::string html =
      "<html><head><script>a()</script><SCRIPT type=\"module\" src=\"/x.js\"></SCRIPT>"
      "<script type=\"application/ld+json\">{}</script></head><body>"
      "<!-- <script>commented()</script> --><textarea><script>not a tag</script></textarea>"
      "<script\tdefer>b()</script></body></html>";
  // Only inline scripts get nonce="N", placed right after the tag name. The external module script
  // and the scripts inside the comment and the textarea are left alone. The ld+json block still
  // counts as inline.
  const std::string out = insertNonce(html, "N");
  EXPECT_EQ(out,
            "<html><head><script nonce=\"N\">a()</script><SCRIPT type=\"module\" src=\"/x.js\"></SCRIPT>"
            "<script nonce=\"N\" type=\"application/ld+json\">{}</script></head><body>"
            "<!-- <script>commented()</script> --><textarea><script>not a tag</script></textarea>"
            "<script nonce=\"N\"\tdefer>b()</script></body></html>");
  // The nonce does not change what the hashes cover.
  EXPECT_EQ(inlineScriptHashes(out), inlineScriptHashes(html));
}

TEST(Csp, InlineScriptHashes) {
  // echo -n 'a()' | openssl dgst -sha256 -binary | base64
  const auto hashes = inlineScriptHashes("<script>a()</script><script src=x></script><script >\n</script>");
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_EQ(hashes[0], sha256Source("a()"));
  EXPECT_EQ(hashes[0], "'sha256-qVpDBgj7bpq5hMAcGp3AOc79J3Y1Z4HvySTwKrWDoy4='");
  EXPECT_EQ(hashes[1], sha256Source("\n"));
  // A script whose src attribute hides in a quoted value of another attribute is inline.
  const auto tricky = findScriptElements("<script data-x=\"src=y\">z</script><script SRC=y></script>");
  ASSERT_EQ(tricky.size(), 2u);
  EXPECT_FALSE(tricky[0].external);
  EXPECT_TRUE(tricky[1].external);
}

TEST(Csp, ConnectSourcesGoIntoConnectSrcOnly) {
  // The source is added at the end of connect-src only. The rfind check below shows it appears
  // exactly once in the whole policy.
  const std::string policy = withDirectiveSources(kContentSecurityPolicy, "connect-src", {"ws://127.0.0.1:*"});
  EXPECT_NE(policy.find("connect-src 'self' https: wss: http: ws://127.0.0.1:*;"), std::string::npos);
  EXPECT_EQ(policy.find("ws://127.0.0.1:*"), policy.rfind("ws://127.0.0.1:*"));
  // Without connect-src, a new directive starting with 'self' is appended, as withScriptSources
  // does for script-src.
  EXPECT_EQ(withDirectiveSources("default-src 'self'", "connect-src", {"ws://localhost:1"}),
            "default-src 'self'; connect-src 'self' ws://localhost:1");
}

TEST(Csp, OnlyLoopbackWebSocketSourcesMayBeAdded) {
  struct Case {
    const char* source;
    bool allowed;
  };
  const Case cases[] = {
      {"ws://127.0.0.1:*", true},        {"ws://127.0.0.1:7880", true}, {"ws://localhost", true},
      {"ws://[::1]:8093", true},         {"ws:", false},                {"ws://*", false},
      {"wss://127.0.0.1:*", false},      {"ws://127.0.0.1.evil.example", false},
      {"ws://localhost.evil:1", false},  {"ws://127.0.0.1:78a0", false}, {"ws://127.0.0.1:1234567", false},
      {"http://127.0.0.1:*", false},     {"ws://10.0.0.1:*", false},    {"ws://127.0.0.1:*; script-src *", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isLoopbackWebSocketSource(c.source), c.allowed) << c.source;
}

}  // namespace
}  // namespace veyra::embed
