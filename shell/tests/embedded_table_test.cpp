// The table generated from the fixture dist by the build step, as linked into
// the test shell.
#include "embed/embedded_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/json.h"
#include "embed/content_type.h"
#include "embed/html_scripts.h"
#include "test_files.h"

namespace veyra::embed {
namespace {

// VEYRA_FIXTURE_DIST is the directory the table was built from. The path argument starts with a
// slash, as table keys do.
std::string fixtureFile(const std::string& path) { return testing::readFile(std::string(VEYRA_FIXTURE_DIST) + path); }

TEST(EmbeddedTable, HoldsEveryFixtureFileDecompressedExactly) {
  const auto& table = embeddedFiles();
  std::size_t files = 0;
  // Each regular file under the fixture directory gets a key: a slash plus its generic relative
  // path. That key must be in the table, and its bytes must match after read().
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VEYRA_FIXTURE_DIST)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string key("/");
    key += std::filesystem::relative(entry.path(), VEYRA_FIXTURE_DIST).generic_string();
    const EmbeddedEntry* found = table.find(key);
    ASSERT_NE(found, nullptr) << key;
    // The stored size must stay below the raw size plus 16, which bounds the overhead even for
    // files that do not shrink.
    EXPECT_LT(found->size, found->rawSize + 16) << key;
    if (key == "/index.html") continue;  // stamped, below
    const auto bytes = table.read(*found);
    ASSERT_TRUE(bytes.ok()) << key;
    EXPECT_EQ(bytes.value(), fixtureFile(key)) << key;
  }
  EXPECT_EQ(table.entries().size(), files + 1);  // + native-release.json
  // Sorted, so lookups can bisect.
  for (std::size_t i = 1; i < table.entries().size(); ++i) {
    EXPECT_LT(table.entries()[i - 1].path, table.entries()[i].path);
  }
}

TEST(EmbeddedTable, ExactLookupOnly) {
  const auto& table = embeddedFiles();
  // Lookup matches the stored key byte for byte. It does no normalising of case, dot segments,
  // doubled or trailing slashes, percent escapes or queries, and allows no prefix match.
  for (const char* path : {"/fixture.txt", "/index.html", "/assets/checks-3f2a1b.js", "/native-release.json"}) {
    EXPECT_NE(table.find(path), nullptr) << path;
  }
  for (const char* path : {"", "/", "fixture.txt", "/fixture.txt/", "/FIXTURE.TXT", "/./fixture.txt",
                           "/assets/../fixture.txt", "/assets/..%2ffixture.txt", "//fixture.txt", "/fixture.txt?x",
                           "/assets", "/assets/", "/missing.txt", "/fixture.tx"}) {
    EXPECT_EQ(table.find(path), nullptr) << path;
  }
}

TEST(EmbeddedTable, StartPageIsStampedAndHashed) {
  const auto& table = embeddedFiles();
  const EmbeddedEntry* index = table.find("/index.html");
  ASSERT_NE(index, nullptr);
  const std::string html = table.read(*index).value();
  const std::string stamp =
      "<script>window.__VEYRA_NATIVE_RELEASE__ = {\"platform\":\"linux\",\"version\":\"0.0.73\",\"web\":\"" +
      std::string(VEYRA_WEB_VERSION) + "\"};</script>";
  const std::size_t head = html.find("<head>");
  ASSERT_NE(head, std::string::npos);
  // head + 6 skips the six characters of "<head>", so the stamp must come straight after the tag.
  EXPECT_EQ(html.compare(head + 6, stamp.size(), stamp), 0) << html.substr(head, 200);
  // The recorded hashes are those of the stamped page's inline scripts.
  const auto hashes = inlineScriptHashes(html);
  ASSERT_EQ(hashes.size(), 4u);  // stamp, shim, structured data, body script
  // The hashes recorded for the entry must equal, in order, those computed from the decompressed
  // page, stamp script included.
  ASSERT_EQ(index->scriptHashes.size(), hashes.size());
  for (std::size_t i = 0; i < hashes.size(); ++i) EXPECT_EQ(index->scriptHashes[i], hashes[i]);
  // Other files carry no hashes.
  EXPECT_TRUE(table.find("/frame.html")->scriptHashes.empty());

  // native-release.json carries the same three values as the stamp, so the page and the file
  // agree.
  const Json shipped = Json::parse(table.read(*table.find("/native-release.json")).value());
  EXPECT_EQ(shipped, (Json{{"version", "0.0.73"}, {"platform", "linux"}, {"web", VEYRA_WEB_VERSION}}));
}

TEST(EmbeddedTable, DamagedDataIsAnError) {
  EXPECT_FALSE(brotliDecompress("not brotli at all", 10).ok());
  const auto& table = embeddedFiles();
  EmbeddedEntry wrongSize = *table.find("/fixture.txt");
  // Raising rawSize by one makes read() fail, so read() checks the decompressed length against
  // rawSize.
  wrongSize.rawSize += 1;
  EXPECT_FALSE(table.read(wrongSize).ok());
}

TEST(ContentTypes, OfEmbeddedFiles) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", "text/html"},
      {"/assets/checks-3f2a1b.js", "text/javascript"},
      {"/assets/inter-latin.woff2", "font/woff2"},
      {"/config.json", "application/json"},
      {"/native-release.json", "application/json"},
      {"/fixture.txt", "text/plain"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(embeddedFiles().find(c.path), nullptr) << c.path;
    // Each path must exist in the table before its type is checked.
    EXPECT_EQ(contentTypeFor(c.path), c.type) << c.path;
  }
}

}  // namespace
}  // namespace veyra::embed
