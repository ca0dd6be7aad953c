#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veyra::embed {

// The policy applied to every document the shell serves.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; connect-src 'self' https: wss: http:; img-src 'self' data: blob: https: http:; "
    "media-src 'self' data: blob: https: http:; script-src 'self' 'unsafe-inline' 'unsafe-eval' "
    "'wasm-unsafe-eval' blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data: https:; "
    "frame-src 'self' https: http: blob:; worker-src 'self' blob:";

// Appends source expressions to the script-src directive, keeping the order of
// the directives and of the given sources.
std::string withScriptSources(std::string_view policy, const std::vector<std::string>& sources);

// Appends source expressions to the named directive (added at the end, with
// 'self' first, when the policy has none).
std::string withDirectiveSources(std::string_view policy, std::string_view directive, const std::vector<std::string>& sources);

// Whether a connect-src source is a plain WebSocket address on this machine
// ("ws://127.0.0.1:7880", "ws://localhost:*", "ws://[::1]"): the only kind a
// local build may add, for the loopback media and browser services of the demo.
bool isLoopbackWebSocketSource(std::string_view source);

// 'nonce-…' for a nonce value.
std::string nonceSource(std::string_view nonce);

// A fresh nonce: 18 random bytes, base64 (24 characters, no padding).
std::string makeNonce();

// Writes nonce="…" into every inline script element of the document. Elements
// with a src attribute are left alone.
std::string insertNonce(std::string_view html, std::string_view nonce);

}  // namespace veyra::embed
