#include "embed/asset_server.h"

#include <gtest/gtest.h>

#include <regex>

#include "embed/csp.h"

namespace veyra::embed {
namespace {

std::string header(const AssetResponse& r, const std::string& name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return {};
}

class AssetServerTest : public ::testing::Test {
 protected:
  int nonces = 0;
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
  EXPECT_EQ(nonces, 0);
}

TEST_F(AssetServerTest, UnknownPathsAre404) {
  for (const char* path : {"/missing", "/", "/../etc/passwd", "/assets/..%2ffixture.txt", ""}) {
    const AssetResponse r = server.serve(path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_EQ(header(r, "Content-Security-Policy"), kContentSecurityPolicy) << path;
  }
}

}  // namespace
}  // namespace veyra::embed
