#pragma once

#include <string_view>

namespace veyra::services {

// What the shell-open service may hand to the system: a mail address, a
// telephone number or an http/https address, by the pattern
// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+
// Control characters are refused too: the pattern only looks at a prefix.
bool isOpenablePath(std::string_view path);

}  // namespace veyra::services
