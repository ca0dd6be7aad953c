#include "services/shell_open_rule.h"

#include <regex>
#include <string>

namespace veyra::services {

bool isOpenablePath(std::string_view path) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)", std::regex::ECMAScript);
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  const std::string text(path);
  return std::regex_search(text, pattern);
}

}  // namespace veyra::services
