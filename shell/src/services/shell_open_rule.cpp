/*
 * Tests a path against one prefix pattern after refusing control characters; the regex is compiled
 * once.
 */
#include "services/shell_open_rule.h"

#include <regex>
#include <string>

#include "common/url.h"

namespace veyra::services {

bool isOpenablePath(std::string_view path) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)", std::regex::ECMAScript);
  if (hasControlCharacter(path)) return false;
  const std::string text(path);
  return std::regex_search(text, pattern);
}

}  // namespace veyra::services
