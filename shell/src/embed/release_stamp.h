#pragma once

#include <string>
#include <string_view>

namespace veyra::embed {

// The native release stamp the packaging step writes into the start page.
struct ReleaseStamp {
  std::string version;
  std::string platform;
  std::string web;
};

// The stamp as the JSON record shipped in "native-release.json".
std::string releaseStampJson(const ReleaseStamp& stamp);

// Puts the stamp script first in the document's head, replacing a stamp script
// (or the "<!-- veyra:native-release -->" marker) the web build may carry.
std::string applyReleaseStamp(std::string_view html, const ReleaseStamp& stamp);

}  // namespace veyra::embed
