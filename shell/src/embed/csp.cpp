/*
 * Builds and edits Content-Security-Policy text. withDirectiveSources splits a policy on ';' and
 * rebuilds it with the extra sources added, and withScriptSources applies that to script-src.
 * insertNonce uses findScriptElements to write a nonce attribute into each inline script. That
 * nonce comes from makeNonce and is expressed in the policy through nonceSource.
 */
#include "embed/csp.h"

#include <sodium.h>

#include <array>

#include "common/base64.h"
#include "common/crypto_init.h"
#include "embed/html_scripts.h"

namespace veyra::embed {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// The rebuilt policy is trimmed, joined with "; " and has empty directives dropped. Every
// directive with a matching name gets the extras: "default-src 'self';script-src 'self'" with
// {"'nonce-x'"} becomes "default-src 'self'; script-src 'self' 'nonce-x'".
std::string withDirectiveSources(std::string_view policy, std::string_view directiveName, const std::vector<std::string>& sources) {
  std::string extra;
  for (const auto& source : sources) {
    extra += ' ';
    extra += source;
  }
  std::string out;
  bool found = false;
  std::size_t start = 0;
  // Using <= lets the text after the last ';' (or a policy with no ';') be processed. start then
  // passes size() and the loop ends.
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    const std::string_view directive = trim(policy.substr(start, end - start));
    if (!directive.empty()) {
      if (!out.empty()) out += "; ";
      out += directive;
      // The directive name is everything before the first space, and it is compared
      // case-sensitively.
      const std::string_view name = directive.substr(0, directive.find(' '));
      if (name == directiveName) {
        out += extra;
        found = true;
      }
    }
    start = end + 1;
  }
  // With no matching directive, one is appended with 'self' first: an empty policy with
  // {"'nonce-x'"} gives "script-src 'self' 'nonce-x'".
  if (!found) out += (out.empty() ? "" : "; ") + std::string(directiveName) + " 'self'" + extra;
  return out;
}

std::string withScriptSources(std::string_view policy, const std::vector<std::string>& sources) {
  return withDirectiveSources(policy, "script-src", sources);
}

bool isLoopbackWebSocketSource(std::string_view source) {
  constexpr std::string_view scheme = "ws://";
  if (source.substr(0, scheme.size()) != scheme) return false;
  std::string_view rest = source.substr(scheme.size());
  std::string_view host;
  for (const std::string_view candidate : {std::string_view("127.0.0.1"), std::string_view("localhost"), std::string_view("[::1]")}) {
    if (rest.substr(0, candidate.size()) == candidate) {
      host = candidate;
      break;
    }
  }
  if (host.empty()) return false;
  rest.remove_prefix(host.size());
  // No port, or the ":*" wildcard, is accepted.
  if (rest.empty() || rest == ":*") return true;
  if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
  for (const char c : rest.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string nonceSource(std::string_view nonce) { return "'nonce-" + std::string(nonce) + "'"; }

std::string makeNonce() {
  initCrypto();
  // 18 bytes is a multiple of 3, so base64 gives exactly 24 characters without padding.
  std::array<unsigned char, 18> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string insertNonce(std::string_view html, std::string_view nonce) {
  std::string out;
  out.reserve(html.size() + 64);
  std::size_t copied = 0;
  // Scripts come in document order, so copying can advance through the text in a single pass.
  for (const auto& script : findScriptElements(html)) {
    if (script.external) continue;
    // The nonce goes right after the tag name, before any existing attributes: "<script
    // type=module>" becomes "<script nonce=\"N\" type=module>".
    const std::size_t afterName = script.tagStart + 7;  // "<script"
    out.append(html.substr(copied, afterName - copied));
    out += " nonce=\"";
    out += nonce;
    out += '"';
    copied = afterName;
  }
  out.append(html.substr(copied));
  return out;
}

}  // namespace veyra::embed
