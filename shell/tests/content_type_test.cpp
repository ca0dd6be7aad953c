#include "embed/content_type.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentType, ByExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", "text/html"},
      {"/assets/app-1a2b.js", "text/javascript"},
      {"/assets/crypto_bg.wasm", "application/wasm"},
      {"/fonts/inter.woff2", "font/woff2"},
      {"/config.json", "application/json"},
      {"/LICENSE", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(veyra::embed::contentTypeFor(c.path), c.type) << c.path;
  }
}

}  // namespace
