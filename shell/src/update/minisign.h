#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/result.h"

namespace veyra::update {

// A minisign Ed25519 public key.
struct MinisignKey {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 32> key{};
};

// Parses the key as configured: base64 of the two-line public-key file
// ("untrusted comment: …" then the key line). The bare key line is accepted too.
Result<MinisignKey> parseMinisignKeySetting(std::string_view setting);

// Parses the key line itself (base64 of "Ed" + key id + key).
Result<MinisignKey> parseMinisignKeyLine(std::string_view line);

// Verifies `data` against a signature given as base64 of the minisign
// signature file (four lines). Both the prehashed ("ED", BLAKE2b-512) and the
// legacy ("Ed") forms are accepted; the trusted comment's global signature is
// checked as well. Any mismatch is an error naming what failed.
Result<void> verifyMinisign(const MinisignKey& key, std::string_view data, std::string_view signatureSetting);

}  // namespace veyra::update
