#include "embed/asset_server.h"

#include <cstdio>

#include "embed/content_type.h"
#include "embed/csp.h"

namespace veyra::embed {
namespace {

constexpr std::string_view kStartPage = "/index.html";

AssetResponse plain(int status, std::string reason, std::string body, const std::string& policy) {
  AssetResponse response;
  response.status = status;
  response.reason = std::move(reason);
  response.contentType = "text/plain; charset=utf-8";
  response.headers = {{"Content-Security-Policy", policy}, {"X-Content-Type-Options", "nosniff"}};
  response.body = std::move(body);
  return response;
}

}  // namespace

AssetServer::AssetServer(const EmbeddedTable& table, std::string policy, std::vector<std::string> shellScriptHashes,
                         NonceSource nonces)
    : table_(table), policy_(std::move(policy)), shellScriptHashes_(std::move(shellScriptHashes)),
      nonces_(std::move(nonces)) {}

bool isClientRoute(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  const std::string_view last = path.substr(path.rfind('/') + 1);
  return last.find('.') == std::string_view::npos;
}

AssetResponse AssetServer::serve(std::string_view path) const {
  const EmbeddedEntry* entry = table_.find(path);
  // The client routes with the history API: a reload or a page load at one of
  // its routes ("/login", "/im") gets the start page, which then shows that route.
  if (entry == nullptr && isClientRoute(path)) {
    path = kStartPage;
    entry = table_.find(path);
  }
  if (entry == nullptr) return plain(404, "Not Found", "Not Found", policy_);

  auto bytes = table_.read(*entry);
  if (!bytes) {
    std::fprintf(stderr, "[AssetServer] %.*s: %s\n", static_cast<int>(path.size()), path.data(),
                 bytes.error().message.c_str());
    return plain(500, "Internal Server Error", "Internal Server Error", policy_);
  }

  AssetResponse response;
  response.reason = "OK";
  response.contentType = std::string(contentTypeFor(path));
  std::string policy = policy_;
  if (response.contentType == "text/html") {
    const std::string nonce = nonces_();
    std::vector<std::string> sources(entry->scriptHashes.begin(), entry->scriptHashes.end());
    sources.insert(sources.end(), shellScriptHashes_.begin(), shellScriptHashes_.end());
    sources.push_back(nonceSource(nonce));
    policy = withScriptSources(policy_, sources);
    response.body = insertNonce(bytes.value(), nonce);
    response.contentType += "; charset=utf-8";
  } else {
    response.body = std::move(bytes).value();
  }
  response.headers = {{"Content-Security-Policy", std::move(policy)},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Cache-Control", std::string(cacheControlFor(path))}};
  return response;
}

std::string_view cacheControlFor(std::string_view path) {
  // The build names every file under /assets/ after its content: a name never
  // comes back with other bytes, so the web view may keep it for good.
  constexpr std::string_view kHashed = "/assets/";
  if (path.substr(0, kHashed.size()) == kHashed) return "public, max-age=31536000, immutable";
  return "no-cache";
}

}  // namespace veyra::embed
