/*
 * Tests isOpenablePath: only lowercase http or https URLs, mailto, and tel followed by word
 * characters pass, while control characters, an embedded NUL, a leading space, option-like text
 * and local paths are refused.
 */
#include "services/shell_open_rule.h"

#include <gtest/gtest.h>

namespace veyra::services {
namespace {

TEST(ShellOpenRule, AcceptedAndRefusedPaths) {
  struct Case {
    std::string_view path;
    bool accepted;
  };
  const Case cases[] = {
      {"https://example.org", true},
      {"https://example.org/a/b?c=d#e", true},
      {"http://127.0.0.1:8008/", true},
      {"https://ab", true},
      {"mailto:alice@example.org", true},
      {"tel:+4930123456", false},  // "+" is not a word character
      {"tel:030123456", true},
      {"https://a", false},        // the pattern wants a word character and at least one more
      {"tel:1", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https://-example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"HTTPS://EXAMPLE.ORG", false},
      {" https://example.org", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"https://example.org\n--new-window", false},
      {std::string_view("https://ex\0ample.org", 20), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOpenablePath(c.path), c.accepted) << c.path;
}

}  // namespace
}  // namespace veyra::services
