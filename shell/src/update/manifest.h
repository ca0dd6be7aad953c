#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "update/semver.h"

namespace veyra::update {

// A published release as the update feed describes it, resolved for one target.
struct Release {
  SemVer version;
  std::string versionText;          // as published
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;
  std::string url;                  // the package for this target
  std::string signature;            // base64 of the minisign signature file
  Json raw;                         // the whole manifest
};

// Reads a feed manifest: `version`, optional `notes` and `pub_date`, and
// either `platforms[target]` = {url, signature} or a top-level url/signature.
Result<Release> parseManifest(std::string_view text, std::string_view target);

// An update exists when the published version is greater than the running one.
bool isNewer(const Release& release, const SemVer& current);

// The update record the page receives for a newer release held under `rid`.
Json updateRecord(const Release& release, std::string_view currentVersion, std::uint32_t rid);

}  // namespace veyra::update
