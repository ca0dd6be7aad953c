#pragma once

#include <string>
#include <utility>
#include <vector>

namespace veyra {

// A response the shell makes itself, e.g. for a file of its own URL scheme.
struct WebResponse {
  int status = 200;
  std::string reason;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

}  // namespace veyra
