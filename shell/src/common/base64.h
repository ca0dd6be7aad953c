#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// Standard base64 with padding (RFC 4648 section 4).
std::string base64Encode(std::string_view bytes);

// Decodes standard base64; surrounding whitespace and line breaks are ignored.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace veyra
