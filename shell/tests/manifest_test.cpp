/*
 * Tests the update manifest code: SemVer parsing and ordering, parseManifest for both the
 * per-platform and the single-target manifest shapes, isNewer, updateRecord, and the error
 * messages of refused manifests. Each test builds its input inline and checks it against literal
 * expectations, reading parseManifest results through ok(), value() and error().message.
 */
#include "update/manifest.h"

#include <gtest/gtest.h>

namespace veyra::update {
namespace {

TEST(SemVer, Ordering) {
  struct Case {
    const char* a;
    const char* b;
    // Only the sign is expected; the loop folds compare's result to -1, 0 or 1 before checking it,
    // so any magnitude compare returns is accepted.
    int order;  // sign of a <=> b
  };
  // The pairs cover numeric rather than text ordering of fields (1.10.0 above 1.2.0), a release
  // above its own pre-release, numeric pre-release identifiers ordered by value (rc.2 below rc.10)
  // and below alphanumeric ones, a shorter pre-release below a longer one with the same start, and
  // build metadata being ignored.
  const Case cases[] = {
      {"0.0.74", "0.0.73", 1},       {"0.0.73", "0.0.73", 0},        {"0.0.72", "0.0.73", -1},
      {"0.1.0", "0.0.99", 1},        {"1.10.0", "1.2.0", 1},         {"1.0.0", "1.0.0-rc.1", 1},
      {"1.0.0-rc.2", "1.0.0-rc.10", -1}, {"1.0.0-alpha", "1.0.0-alpha.1", -1}, {"1.0.0-1", "1.0.0-alpha", -1},
      {"1.0.0-beta", "1.0.0-alpha", 1}, {"1.0.0+build.5", "1.0.0+build.6", 0}, {"10.0.0", "9.99.99", 1},
  };
  for (const auto& c : cases) {
    const auto a = SemVer::parse(c.a);
    const auto b = SemVer::parse(c.b);
    // ASSERT stops at the first pair that fails to parse, so the dereferences below never touch an
    // empty optional.
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const auto order = compare(*a, *b);
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order) << c.a << " vs " << c.b;
  }
}

TEST(SemVer, Parsing) {
  // Round trip: toString must give back the pre-release and build parts unchanged.
  EXPECT_EQ(SemVer::parse("1.2.3-rc.1+b7")->toString(), "1.2.3-rc.1+b7");
  // Refused: too few or too many fields, leading zeros (also in a numeric pre-release), an empty
  // pre-release or build part, an empty identifier, surrounding space, a "v" prefix, and a major
  // number one past the 64-bit unsigned range.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3+", "-1.2.3",
                          "1.2.3-a..b", " 1.2.3", "v1.2.3", "18446744073709551616.0.0"}) {
    EXPECT_FALSE(SemVer::parse(bad).has_value()) << bad;
  }
}

// Per-platform form; parseManifest must pick the entry whose key equals the requested target and
// ignore the others.
constexpr const char* kPlatformsForm = R"({
  "version": "0.0.74",
  "notes": "Fixes and improvements.",
  "pub_date": "2025-01-02T03:04:05Z",
  "platforms": {
    "windows-x86_64": {"url": "https://updates.example/Veyra_0.0.74_x64-setup.exe", "signature": "d2luZG93cw=="},
    "linux-x86_64": {"url": "https://updates.example/Veyra_0.0.74_amd64.AppImage", "signature": "bGludXg="}
  }
})";

TEST(Manifest, PlatformsForm) {
  const auto release = parseManifest(kPlatformsForm, "linux-x86_64");
  ASSERT_TRUE(release.ok()) << release.error().message;
  EXPECT_EQ(release.value().versionText, "0.0.74");
  EXPECT_EQ(release.value().url, "https://updates.example/Veyra_0.0.74_amd64.AppImage");
  EXPECT_EQ(release.value().signature, "bGludXg=");
  EXPECT_EQ(release.value().notes, "Fixes and improvements.");
  EXPECT_EQ(release.value().pubDate, "2025-01-02T03:04:05Z");

  const auto current = *SemVer::parse("0.0.73");
  ASSERT_TRUE(isNewer(release.value(), current));
  // The third argument ends up as "rid"; rawJson holds the whole parsed manifest, not just the
  // chosen platform's entry.
  const Json record = updateRecord(release.value(), "0.0.73", 9);
  EXPECT_EQ(record["rid"], 9);
  EXPECT_EQ(record["currentVersion"], "0.0.73");
  EXPECT_EQ(record["version"], "0.0.74");
  EXPECT_EQ(record["date"], "2025-01-02T03:04:05Z");
  EXPECT_EQ(record["body"], "Fixes and improvements.");
  EXPECT_EQ(record["rawJson"], Json::parse(kPlatformsForm));
  // isNewer is strict: the same version and a higher current version both give false.
  EXPECT_FALSE(isNewer(release.value(), *SemVer::parse("0.0.74")));
  EXPECT_FALSE(isNewer(release.value(), *SemVer::parse("0.1.0")));
}

TEST(Manifest, SingleTargetFormAndOptionalMembers) {
  // Single-target form with url and signature at the top level; a leading "v" is accepted here
  // even though SemVer::parse refuses it, and versionText comes back without it.
  const auto release =
      parseManifest(R"({"version": "v1.0.0", "url": "https://u.example/p.AppImage", "signature": "c2ln"})",
                    "linux-x86_64");
  ASSERT_TRUE(release.ok()) << release.error().message;
  EXPECT_EQ(release.value().versionText, "1.0.0");
  EXPECT_FALSE(release.value().notes.has_value());
  const Json record = updateRecord(release.value(), "0.0.73", 1);
  // Missing pub_date and notes become JSON null in the record, not empty strings.
  EXPECT_TRUE(record["date"].is_null());
  EXPECT_TRUE(record["body"].is_null());
}

TEST(Manifest, Refusals) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Messages are matched by substring, so their wording may grow but these phrases must stay; the
  // cases cover a non-object, a missing version, a non-semantic version, an absent target
  // platform, an incomplete entry, an entry that is not an object, and a non-http scheme.
  const Case cases[] = {
      {"not json", "not a JSON object"},
      {"[1]", "not a JSON object"},
      {R"({"notes": "x"})", "no version"},
      {R"({"version": "latest", "url": "https://a/b", "signature": "s"})", "not a semantic version"},
      {R"({"version": "0.0.74", "platforms": {"windows-x86_64": {"url": "https://a", "signature": "s"}}})",
       "no package for linux-x86_64"},
      {R"({"version": "0.0.74", "platforms": {"linux-x86_64": {"url": "https://a"}}})", "lacks a url or a signature"},
      {R"({"version": "0.0.74", "platforms": {"linux-x86_64": "https://a"}})", "malformed"},
      {R"({"version": "0.0.74", "url": "file:///tmp/x", "signature": "s"})", "not an http or https URL"},
  };
  for (const auto& c : cases) {
    const auto release = parseManifest(c.json, "linux-x86_64");
    ASSERT_FALSE(release.ok()) << c.json;
    EXPECT_NE(release.error().message.find(c.error), std::string::npos) << release.error().message;
  }
}

}  // namespace
}  // namespace veyra::update
