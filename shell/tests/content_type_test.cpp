/*
 * Checks contentTypeFor on a table of paths. The type follows the last extension only, so .js.map
 * gives JSON. Matching is case sensitive, and a dot in a directory name is not an extension. A
 * missing or unknown extension gives application/octet-stream.
 */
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
      {"/assets/app-1a2b.js.map", "application/json"},
      {"/assets/crypto_bg.wasm", "application/wasm"},
      {"/fonts/inter.woff2", "font/woff2"},
      {"/fonts/Twemoji.ttf", "font/ttf"},
      {"/sound/alert-message.ogg", "audio/ogg"},
      {"/manifest.json", "application/json"},
      {"/sitemap.xml", "application/xml"},
      {"/robots.txt", "text/plain"},
      {"/icons/icon.png", "image/png"},
      {"/flags/de.svg", "image/svg+xml"},
      {"/LICENSE", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
      {"/file.HTML", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(veyra::embed::contentTypeFor(c.path), c.type) << c.path;
  }
}

}  // namespace
