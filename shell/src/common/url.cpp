/*
 * Small tests on addresses, done on the text alone, with no parsing library or network access.
 */
#include "common/url.h"

#include <algorithm>
#include <cctype>

namespace veyra {

bool isHttpUrl(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass, so UTF-8 text is not refused.
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string originOf(std::string_view uri) {
  const std::size_t schemeEnd = uri.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return {};
  std::string scheme(uri.substr(0, schemeEnd));
  for (auto& c : scheme) {
    // A scheme holding any character other than letters, digits, '+', '-' and '.' gives no origin.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::size_t hostStart = schemeEnd + 3;
  const std::size_t hostEnd = uri.find_first_of("/?#", hostStart);
  std::string authority(uri.substr(hostStart, hostEnd == std::string_view::npos ? std::string_view::npos
                                                                               : hostEnd - hostStart));
  if (authority.empty() || authority.find('@') != std::string::npos) return {};
  for (auto& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme + "://" + authority;
}

}  // namespace veyra
