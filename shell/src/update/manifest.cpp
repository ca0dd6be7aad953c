#include "update/manifest.h"

namespace veyra::update {
namespace {

std::optional<std::string> optionalString(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool isHttpUrl(std::string_view url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

}  // namespace

Result<Release> parseManifest(std::string_view text, std::string_view target) {
  Json manifest = Json::parse(text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return fail("the update manifest is not a JSON object");
  Release release;
  const auto version = optionalString(manifest, "version");
  if (!version) return fail("the update manifest has no version");
  // Feeds sometimes prefix the version with "v".
  const std::string_view bare = (!version->empty() && (*version)[0] == 'v') ? std::string_view(*version).substr(1)
                                                                             : std::string_view(*version);
  const auto parsed = SemVer::parse(bare);
  if (!parsed) return fail("the update manifest's version \"" + *version + "\" is not a semantic version");
  release.version = *parsed;
  release.versionText = std::string(bare);
  release.notes = optionalString(manifest, "notes");
  release.pubDate = optionalString(manifest, "pub_date");

  const auto platforms = manifest.find("platforms");
  if (platforms != manifest.end() && platforms->is_object() && platforms->contains(target)) {
    const Json& entry = (*platforms)[std::string(target)];
    if (!entry.is_object()) return fail("the update manifest's entry for " + std::string(target) + " is malformed");
    release.url = optionalString(entry, "url").value_or("");
    release.signature = optionalString(entry, "signature").value_or("");
  } else if (optionalString(manifest, "url") && optionalString(manifest, "signature")) {
    release.url = *optionalString(manifest, "url");
    release.signature = *optionalString(manifest, "signature");
  } else {
    return fail("the update manifest has no package for " + std::string(target));
  }
  if (release.url.empty() || release.signature.empty()) {
    return fail("the update manifest's package for " + std::string(target) + " lacks a url or a signature");
  }
  if (!isHttpUrl(release.url)) return fail("the update package address is not an http or https URL");
  release.raw = std::move(manifest);
  return release;
}

bool isNewer(const Release& release, const SemVer& current) { return compare(release.version, current) > 0; }

Json updateRecord(const Release& release, std::string_view currentVersion, std::uint32_t rid) {
  Json record = Json::object();
  record["rid"] = rid;
  record["currentVersion"] = std::string(currentVersion);
  record["version"] = release.versionText;
  record["date"] = release.pubDate ? Json(*release.pubDate) : Json(nullptr);
  record["body"] = release.notes ? Json(*release.notes) : Json(nullptr);
  record["rawJson"] = release.raw;
  return record;
}

}  // namespace veyra::update
