/*
 * Tests applyReleaseStamp and releaseStampJson: the stamp script must land right after the opening
 * head tag, whatever its case or attributes, replacing an earlier stamp script and the web build's
 * marker comment (its surrounding newlines stay), and it falls back to after <html> or to the very
 * start. The JSON keys come out sorted.
 */
#include "embed/release_stamp.h"

#include <gtest/gtest.h>

namespace veyra::embed {
namespace {

TEST(ReleaseStamp, GoesFirstInTheHead) {
  // Built in the order version, platform, web; the output orders its keys platform, version, web.
  const ReleaseStamp stamp{"0.0.73", "linux", "0.0.90"};
  const std::string script =
      "<script>window.__VEYRA_NATIVE_RELEASE__ = {\"platform\":\"linux\",\"version\":\"0.0.73\",\"web\":\"0.0.90\"};"
      "</script>";
  struct Case {
    const char* name;
    std::string html;
    std::string expected;
  };
  const Case cases[] = {
      {"plain head", "<html><head><title>x</title></head></html>",
       "<html><head>" + script + "<title>x</title></head></html>"},
      {"head with attributes, any case", "<HTML><HEAD lang=\"en\">\n<meta charset=utf-8></HEAD>",
       "<HTML><HEAD lang=\"en\">" + script + "\n<meta charset=utf-8></HEAD>"},
      {"the web build's marker", "<head>\n<!-- veyra:native-release -->\n<meta></head>",
       "<head>" + script + "\n\n<meta></head>"},
      {"an older stamp is replaced",
       "<head><meta><script>window.__VEYRA_NATIVE_RELEASE__ = {\"version\":\"1\"};</script><script>x()</script></head>",
       "<head>" + script + "<meta><script>x()</script></head>"},
      {"<header> is not the head", "<html><body><header></header></body></html>",
       "<html>" + script + "<body><header></header></body></html>"},
      {"no head or html element", "<p>x</p>", script + "<p>x</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(applyReleaseStamp(c.html, stamp), c.expected) << c.name;
  EXPECT_EQ(releaseStampJson(stamp), R"({"platform":"linux","version":"0.0.73","web":"0.0.90"})");
}

}  // namespace
}  // namespace veyra::embed
