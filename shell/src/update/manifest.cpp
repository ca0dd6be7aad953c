/*
 * Turns the update feed's JSON into a Release for one target, tells whether it is newer than the
 * running version, and builds the record sent to the page. parseManifest rejects the manifest
 * unless it has a semantic version and a package with an http or https URL and a signature.
 */
#include "update/manifest.h"

#include "common/url.h"

namespace veyra::update {

Result<Release> parseManifest(std::string_view text, std::string_view target) {
  Json manifest = Json::parse(text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return fail("the update manifest is not a JSON object");
  Release release;
  const auto version = stringMember(manifest, "version");
  if (!version) return fail("the update manifest has no version");
  // Feeds sometimes prefix the version with "v".
  const std::string_view bare = (!version->empty() && (*version)[0] == 'v') ? std::string_view(*version).substr(1)
                                                                             : std::string_view(*version);
  // For "v1.4.0" the bare text "1.4.0" is parsed and also stored as versionText, so the stored
  // text drops the prefix.
  const auto parsed = SemVer::parse(bare);
  if (!parsed) return fail("the update manifest's version \"" + *version + "\" is not a semantic version");
  release.version = *parsed;
  release.versionText = std::string(bare);
  release.notes = stringMember(manifest, "notes");
  release.pubDate = stringMember(manifest, "pub_date");

  // The package is named either by platforms[target] or, in a single-target
  // feed, by url and signature at the top.
  const Json* entry = nullptr;
  // platforms[target] wins when present; if platforms exists but lacks this target, the top-level
  // url and signature are tried next.
  if (const auto platforms = manifest.find("platforms"); platforms != manifest.end() && platforms->is_object()) {
    if (const auto it = platforms->find(target); it != platforms->end()) entry = &*it;
  }
  if (entry != nullptr) {
    if (!entry->is_object()) return fail("the update manifest's entry for " + std::string(target) + " is malformed");
  } else if (stringMember(manifest, "url") && stringMember(manifest, "signature")) {
    entry = &manifest;
  } else {
    return fail("the update manifest has no package for " + std::string(target));
  }
  release.url = stringMember(*entry, "url").value_or("");
  release.signature = stringMember(*entry, "signature").value_or("");
  if (release.url.empty() || release.signature.empty()) {
    return fail("the update manifest's package for " + std::string(target) + " lacks a url or a signature");
  }
  if (!isHttpUrl(release.url)) return fail("the update package address is not an http or https URL");
  // Moved last because entry may point into manifest; moving it earlier would leave entry dangling
  // before url and signature are read.
  release.raw = std::move(manifest);
  return release;
}

// Strictly greater: an equal version, or one differing only in build metadata, is not an update.
bool isNewer(const Release& release, const SemVer& current) { return compare(release.version, current) > 0; }

Json updateRecord(const Release& release, std::string_view currentVersion, std::uint32_t rid) {
  Json record = Json::object();
  record["rid"] = rid;
  record["currentVersion"] = std::string(currentVersion);
  record["version"] = release.versionText;
  // Absent date and notes become JSON null rather than being left out of the record.
  record["date"] = release.pubDate ? Json(*release.pubDate) : Json(nullptr);
  record["body"] = release.notes ? Json(*release.notes) : Json(nullptr);
  record["rawJson"] = release.raw;
  return record;
}

}  // namespace veyra::update
