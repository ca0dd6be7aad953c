#pragma once

#include <string_view>

namespace veyra::embed {

// Content type served for an embedded file, chosen by its extension.
std::string_view contentTypeFor(std::string_view path);

}  // namespace veyra::embed
