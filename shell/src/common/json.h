#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace veyra {

using Json = nlohmann::json;

// Serialises a value bound for the page. Invalid UTF-8 from outside (servers,
// file names) is replaced instead of throwing.
inline std::string toJsonText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The member `key` of an object when it is a string; nothing when the value is
// not an object or the member is absent or of another type. Arguments from the
// page are read through this, never with operator[] (undefined when absent).
inline std::optional<std::string> stringMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace veyra
