#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace veyra {

using Json = nlohmann::json;

// Serialises a value bound for the page. Invalid UTF-8 from outside (servers,
// file names) is replaced instead of throwing.
inline std::string toJsonText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace veyra
