/*
 * Tests AssetServer over the embedded files: HTML gets a policy extended with the page's script
 * hashes, the shell's hash and a nonce that changes per response; other files get the base policy;
 * cache headers follow the /assets/ rule; unknown files are 404; and client routes get the start
 * page. The fixture's generator counts its calls, so nonces also tells how many nonces were drawn.
 */
#include "embed/asset_server.h"

#include <gtest/gtest.h>

#include <regex>

#include "embed/csp.h"

namespace veyra::embed {
namespace {

// Returns the value of the first header with exactly this name, or an empty string when there is
// none.
std::string header(const AssetResponse& r, const std::string& name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return {};
}

class AssetServerTest : public ::testing::Test {
 protected:
  int nonces = 0;
  // The generator yields "nonce1", "nonce2" and so on while bumping nonces, letting tests tell
  // whether and how often a nonce was drawn.
  AssetServer server{embeddedFiles(), std::string(kContentSecurityPolicy), {"'sha256-SHELL='"},
                     [this] { return "nonce" + std::to_string(++nonces); }};
};

TEST_F(AssetServerTest, HtmlGetsHashesAndAFreshNonce) {
  const AssetResponse first = server.serve("/index.html");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.contentType, "text/html; charset=utf-8");
  const std::string policy = header(first, "Content-Security-Policy");
  std::vector<std::string> expected(embeddedFiles().find("/index.html")->scriptHashes.begin(),
                                    embeddedFiles().find("/index.html")->scriptHashes.end());
  expected.push_back("'sha256-SHELL='");
  expected.push_back("'nonce-nonce1'");
  EXPECT_EQ(policy, withScriptSources(kContentSecurityPolicy, expected));

  // Every inline script element carries the nonce of its response.
  const std::regex inlineTag(R"(<script(?![^>]*\bsrc=)[^>]*>)");
  std::size_t tagged = 0;
  for (auto it = std::sregex_iterator(first.body.begin(), first.body.end(), inlineTag); it != std::sregex_iterator();
       ++it) {
    if (first.body.compare(it->position() - 5, 5, "<!-- ") == 0) continue;  // the commented-out one
    EXPECT_NE(it->str().find("nonce=\"nonce1\""), std::string::npos) << it->str();
    ++tagged;
  }
  EXPECT_EQ(tagged, 4u);
  // No module script tag may have the nonce attribute placed directly after its type attribute.
  EXPECT_EQ(first.body.find("<script type=\"module\" nonce"), std::string::npos);

  const AssetResponse second = server.serve("/index.html");
  EXPECT_NE(header(second, "Content-Security-Policy").find("'nonce-nonce2'"), std::string::npos);
  EXPECT_NE(second.body.find("nonce=\"nonce2\""), std::string::npos);
}

TEST_F(AssetServerTest, OtherFilesGetTheBasePolicy) {
  const AssetResponse js = server.serve("/assets/checks-3f2a1b.js");
  EXPECT_EQ(js.status, 200);
  EXPECT_EQ(js.contentType, "text/javascript");
  EXPECT_EQ(header(js, "Content-Security-Policy"), kContentSecurityPolicy);
  EXPECT_EQ(header(js, "X-Content-Type-Options"), "nosniff");
  // The generator was never called, so non-HTML responses draw no nonce.
  EXPECT_EQ(nonces, 0);
}

TEST_F(AssetServerTest, HashedFilesAreImmutableAndTheRestIsCheckedEveryLoad) {
  // 31536000 seconds is 365 days.
  EXPECT_EQ(header(server.serve("/assets/checks-3f2a1b.js"), "Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(header(server.serve("/index.html"), "Cache-Control"), "no-cache");
  EXPECT_EQ(header(server.serve("/im"), "Cache-Control"), "no-cache");
  EXPECT_EQ(header(server.serve("/config.json"), "Cache-Control"), "no-cache");
  // Only /assets/ at the root counts: a longer first segment or a nested assets folder still gets
  // no-cache.
  EXPECT_EQ(cacheControlFor("/assetsx/a.js"), "no-cache");
  EXPECT_EQ(cacheControlFor("/x/assets/a.js"), "no-cache");
}

TEST_F(AssetServerTest, UnknownFilesAre404) {
  // Traversal, encoded traversal, wrong case, an unlisted source map, a relative path and the
  // empty path all miss, and even these 404s carry the base policy.
  for (const char* path : {"/missing.txt", "/../etc/passwd.txt", "/assets/..%2ffixture.txt", "/FIXTURE.TXT",
                           "/assets/checks-3f2a1b.js.map", "/..", "fixture.txt", ""}) {
    const AssetResponse r = server.serve(path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_EQ(r.body, "Not Found") << path;
    EXPECT_EQ(header(r, "Content-Security-Policy"), kContentSecurityPolicy) << path;
  }
}

TEST_F(AssetServerTest, ClientRoutesGetTheStartPage) {
  const std::string start = embeddedFiles().read(*embeddedFiles().find("/index.html")).value();
  // "/assets" and the encoded traversal are treated as routes and served the start page rather
  // than looked up as files.
  for (const char* path : {"/", "/login", "/im", "/im/settings", "/assets", "/%2e%2e%2fetc%2fpasswd"}) {
    const AssetResponse r = server.serve(path);
    ASSERT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8") << path;
    // nonces already counts this response's nonce, so the expected body uses the one just issued.
    EXPECT_EQ(r.body, insertNonce(start, "nonce" + std::to_string(nonces))) << path;
    EXPECT_NE(header(r, "Content-Security-Policy").find("'nonce-nonce" + std::to_string(nonces) + "'"),
              std::string::npos);
  }
}

TEST(ClientRoute, Rule) {
  struct Case {
    const char* path;
    bool route;
  };
  // A dot in an earlier segment ("/a.b/c") still routes; a dot in the last segment ("/x.js",
  // "/im/.hidden") does not, nor does a path without a leading slash.
  const Case cases[] = {{"/", true},         {"/login", true},       {"/im/!room:server", true},
                        {"/x.js", false},    {"/a.b/c", true},       {"/im/.hidden", false},
                        {"relative", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(isClientRoute(c.path), c.route) << c.path;
}

}  // namespace
}  // namespace veyra::embed
