#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace veyra::update {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  long timeoutMs = 0;          // whole transfer; 0 = none
  long connectTimeoutMs = 30'000;
  long maxRedirections = 5;
};

struct HttpResponse {
  long status = 0;
  std::string statusText;
  std::string url;  // after redirects
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Called on the transfer's thread for every received chunk, with the content
// length when the server announced one (first call) and the chunk size.
using ChunkObserver = std::function<void(std::int64_t contentLength, std::size_t chunkLength)>;

// Runs one request to completion on the calling (worker) thread. Only http and
// https are spoken, also across redirects. A stop request aborts the transfer.
// The HTTP library starts on the first request, not with the shell.
Result<HttpResponse> performHttp(const HttpRequest& request, std::stop_token stop, const ChunkObserver& observer = {});

}  // namespace veyra::update
