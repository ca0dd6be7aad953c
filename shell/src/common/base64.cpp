/*
 * Wraps libsodium's base64 routines, using the original alphabet with padding.
 */
#include "common/base64.h"

#include <sodium.h>

#include <vector>

namespace veyra {

std::string base64Encode(std::string_view bytes) {
  const std::size_t length = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(length, '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts a NUL terminator: 3 input bytes give 4 characters plus 1, which is
  // cut back to 4.
  out.resize(length - 1);  // drop the terminating NUL
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  // Room for the decoded size plus slack. For example, 4 characters give 6 bytes of room, of which
  // 3 are written and kept by the resize below.
  std::string out(text.size() * 3 / 4 + 3, '\0');
  std::size_t written = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \t\r\n",
                        &written, &end, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  // Anything but trailing whitespace after the data means the text was not base64.
  for (const char* p = end; p != nullptr && p < text.data() + text.size(); ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return std::nullopt;
  }
  out.resize(written);
  return out;
}

}  // namespace veyra
