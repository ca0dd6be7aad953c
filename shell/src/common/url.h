#pragma once

#include <string>
#include <string_view>

namespace veyra {

// An "http://" or "https://" address (scheme in lower case, as settings, feeds
// and the permission patterns write it).
bool isHttpUrl(std::string_view url);

// Whether text holds a C0 control character or DEL: such text is never handed
// to the system or put on the wire, whatever a pattern says about its prefix.
bool hasControlCharacter(std::string_view text);

// "scheme://host[:port]" of a URI, lower-case scheme; empty when it has none.
std::string originOf(std::string_view uri);

}  // namespace veyra
