/*
 * Parses and compares semantic versions. parse takes off build metadata after the first '+', then
 * the pre-release after the first '-', and then requires exactly three numeric core parts; compare
 * orders by the core numbers, then by pre-release identifiers, and never looks at build.
 */
#include "update/semver.h"

#include <charconv>

namespace veyra::update {
namespace {

bool isNumeric(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<std::uint64_t> number(std::string_view s) {
  // Leading zeros are refused ("01"), and from_chars fails on values past 2^64-1, so an
  // overflowing part yields no version rather than a wrapped number.
  if (!isNumeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool validIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
  }
  return true;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(sep, start);
    // Empty parts are kept: "1..2" gives three parts with an empty middle, and "" gives one empty
    // part, which the validity checks then reject.
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  // The '+' is searched first so a '-' inside build metadata, as in "1.0.0+build-7", is not taken
  // for a pre-release.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    for (const auto part : split(v.build, '.')) {
      if (!validIdentifier(part)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  // Only the first '-' splits, and identifiers may hold '-', so "1.0.0-rc-1" has the single
  // pre-release identifier "rc-1".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    for (const auto part : split(text.substr(dash + 1), '.')) {
      if (!validIdentifier(part) || (isNumeric(part) && part.size() > 1 && part[0] == '0')) return std::nullopt;
      v.prerelease.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::string SemVer::toString() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < prerelease.size(); ++i) out += (i == 0 ? "-" : ".") + prerelease[i];
  if (!build.empty()) out += "+" + build;
  return out;
}

std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A pre-release sorts before its release.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    // false sorts before true, so the side with a pre-release (empty() false) is the smaller:
    // 1.0.0-alpha < 1.0.0; both empty gives equal.
    return a.prerelease.empty() <=> b.prerelease.empty();
  }
  for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
    const auto& x = a.prerelease[i];
    const auto& y = b.prerelease[i];
    const bool xn = isNumeric(x), yn = isNumeric(y);
    if (xn && yn) {
      // With leading zeros excluded, "9" against "10" is decided by length, and equal lengths
      // compare as text; this also orders numbers too large for an integer.
      if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros: longer is larger
      if (auto c = x.compare(y) <=> 0; c != 0) return c;
    } else if (xn != yn) {
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;  // numbers sort first
    } else if (auto c = x.compare(y) <=> 0; c != 0) {
      return c;
    }
  }
  // When all shared identifiers match, more identifiers win: 1.0.0-alpha < 1.0.0-alpha.1.
  return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace veyra::update
