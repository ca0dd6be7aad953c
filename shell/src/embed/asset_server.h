#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/web_response.h"
#include "embed/embedded_table.h"

namespace veyra::embed {

using AssetResponse = WebResponse;

// Answers requests for the shell's own URL scheme from the embedded table.
// An absolute path whose last segment has no file extension ("/", "/im/settings").
bool isClientRoute(std::string_view path);

// The Cache-Control of a served file: hashed build files (under /assets/) are
// immutable for a year, everything else is checked again on every load.
std::string_view cacheControlFor(std::string_view path);

class AssetServer {
 public:
  using NonceSource = std::function<std::string()>;

  // `shellScriptHashes`: the source expressions of the shell's own page
  // scripts, allowed in every HTML document beside the file's own.
  AssetServer(const EmbeddedTable& table, std::string policy, std::vector<std::string> shellScriptHashes,
              NonceSource nonces);

  // `path` is the request path without query or fragment. Files are looked
  // up exactly; an unknown path without a file extension is a client route
  // and gets the start page; any other unknown path is 404.
  AssetResponse serve(std::string_view path) const;

 private:
  const EmbeddedTable& table_;
  std::string policy_;
  std::vector<std::string> shellScriptHashes_;
  NonceSource nonces_;
};

}  // namespace veyra::embed
