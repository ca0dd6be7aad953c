/*
 * Parses minisign public keys and verifies minisign signatures with libsodium. A key is base64 of
 * "Ed", an 8-byte key id and a 32-byte Ed25519 key; a signature file has four lines: untrusted
 * comment, base64 signature blob, trusted comment and base64 global signature. verifyMinisign
 * checks the blob's algorithm and key id, then the signature over the data, then the global
 * signature over the signature and trusted comment.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "common/base64.h"
#include "common/crypto_init.h"

namespace veyra::update {
namespace {

// Splits on LF, drops a trailing CR and skips empty lines, so blank lines and CRLF endings do not
// change the line counts checked below.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out.push_back(line);
    start = end + 1;
  }
  return out;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

Result<MinisignKey> parseMinisignKeyLine(std::string_view line) {
  const auto raw = base64Decode(line);
  // 42 bytes is the 2-byte algorithm tag plus the 8-byte key id and the 32-byte key copied out
  // below.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) {
    return fail("the update public key is not a minisign Ed25519 key");
  }
  MinisignKey key;
  std::copy_n(raw->begin() + 2, 8, key.keyId.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

Result<MinisignKey> parseMinisignKeySetting(std::string_view setting) {
  // A decoded file counts only with exactly two non-empty lines starting with the untrusted
  // comment; anything else, including the decoded bytes of a bare key line, falls through to be
  // read as the key line itself.
  if (const auto file = base64Decode(setting)) {
    const auto fileLines = lines(*file);
    if (fileLines.size() == 2 && fileLines[0].rfind(kUntrusted, 0) == 0) return parseMinisignKeyLine(fileLines[1]);
  }
  return parseMinisignKeyLine(setting);
}

Result<void> verifyMinisign(const MinisignKey& key, std::string_view data, std::string_view signatureSetting) {
  initCrypto();
  const auto file = base64Decode(signatureSetting);
  if (!file) return fail("the update signature is not base64");
  const auto fileLines = lines(*file);
  if (fileLines.size() != 4 || fileLines[0].rfind(kUntrusted, 0) != 0 || fileLines[2].rfind(kTrusted, 0) != 0) {
    return fail("the update signature is not a minisign signature file");
  }
  const auto sig = base64Decode(fileLines[1]);
  // 74 bytes: 2-byte algorithm, 8-byte key id, then the 64-byte Ed25519 signature at offset 10.
  if (!sig || sig->size() != 74) return fail("the update signature is malformed");
  const std::string_view algorithm(sig->data(), 2);
  if (algorithm != "ED" && algorithm != "Ed") return fail("the update signature uses an unknown algorithm");
  // Comparing key ids first reports a package signed by another key as such, instead of as a bad
  // signature.
  if (!std::equal(key.keyId.begin(), key.keyId.end(), reinterpret_cast<const unsigned char*>(sig->data() + 2))) {
    return fail("the update was signed with another key than the configured update key");
  }
  const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  int verified = -1;
  if (algorithm == "ED") {
    // The "ED" form signs an unkeyed BLAKE2b digest of crypto_generichash_BYTES_MAX (64) bytes of
    // the package, not the package itself.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    verified = crypto_sign_verify_detached(signature, digest.data(), digest.size(), key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                           key.key.data());
  }
  if (verified != 0) return fail("the update package does not match its signature");

  const auto global = base64Decode(fileLines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return fail("the update signature's trusted comment is unsigned");
  // The global signature covers the 64 signature bytes followed by the comment text after its
  // prefix, tying the trusted comment to this very signature.
  std::string signedComment(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
  signedComment += fileLines[2].substr(kTrusted.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signedComment.data()), signedComment.size(),
                                  key.key.data()) != 0) {
    return fail("the update signature's trusted comment was altered");
  }
  return {};
}

}  // namespace veyra::update
