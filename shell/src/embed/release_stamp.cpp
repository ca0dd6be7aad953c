/*
 * Writes the native release stamp into a start page. Earlier inline stamp scripts and every marker
 * comment are removed first. A fresh "<script>window.__VEYRA_NATIVE_RELEASE__ = …;</script>" is
 * then inserted just after the head start tag, or after the html start tag, or at the very start.
 * releaseStampJson gives the JSON used both in that script and as a standalone record.
 */
#include "embed/release_stamp.h"

#include <cctype>

#include "common/json.h"
#include "embed/html_scripts.h"

namespace veyra::embed {
namespace {

constexpr std::string_view kStampGlobal = "__VEYRA_NATIVE_RELEASE__";
// The web build marks where the stamp belongs.
constexpr std::string_view kStampMarker = "<!-- veyra:native-release -->";

// Offset just after the head start tag, or after the html start tag, or 0.
std::size_t headInsertionPoint(std::string_view html) {
  // Lower-casing keeps the length unchanged, so offsets found in the copy are valid in the
  // original.
  std::string lower(html);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The whole document is searched for <head before <html is tried at all.
  for (std::string_view tag : {"<head", "<html"}) {
    std::size_t at = 0;
    while ((at = lower.find(tag, at)) != std::string::npos) {
      const char next = at + tag.size() < lower.size() ? lower[at + tag.size()] : '\0';
      // The character after the name must end the tag name, so "<header" is not taken for "<head".
      if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r') {
        const std::size_t close = lower.find('>', at);
        if (close != std::string::npos) return close + 1;
      }
      at += tag.size();
    }
  }
  return 0;
}

}  // namespace

std::string releaseStampJson(const ReleaseStamp& stamp) {
  Json record = Json::object();
  record["version"] = stamp.version;
  record["platform"] = stamp.platform;
  record["web"] = stamp.web;
  return toJsonText(record);
}

std::string applyReleaseStamp(std::string_view html, const ReleaseStamp& stamp) {
  std::string page(html);
  // Drop a stamp written by another packaging step; ours is the one that counts.
  const auto scripts = findScriptElements(page);
  // Erasing from the last script backwards leaves the offsets of earlier scripts valid.
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
    if (it->external || it->content(page).find(kStampGlobal) == std::string_view::npos) continue;
    // The element ends at the first '>' after "</script". Without one, it runs to the end of the
    // page.
    const std::size_t close = page.find('>', it->contentEnd);
    const std::size_t end = close == std::string::npos ? page.size() : close + 1;
    page.erase(it->tagStart, end - it->tagStart);
  }
  // After an erase the search restarts at the same offset, which also catches markers that sit
  // next to each other.
  for (std::size_t at = page.find(kStampMarker); at != std::string::npos; at = page.find(kStampMarker, at)) {
    page.erase(at, kStampMarker.size());
  }
  const std::string script =
      "<script>window." + std::string(kStampGlobal) + " = " + releaseStampJson(stamp) + ";</script>";
  // The insertion point is computed on the edited page, after the old stamps are gone, so the
  // offsets match.
  page.insert(headInsertionPoint(page), script);
  return page;
}

}  // namespace veyra::embed
