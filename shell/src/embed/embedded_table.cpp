/*
 * Serves the compiled-in files. find binary-searches the path-sorted entries, and read slices an
 * entry's compressed bytes out of the blob and inflates them. Each read decompresses again, and
 * nothing is cached.
 */
#include "embed/embedded_table.h"

#include <brotli/decode.h>

#include <algorithm>

namespace veyra::embed {

const EmbeddedEntry* EmbeddedTable::find(std::string_view path) const {
  // lower_bound needs the entries sorted with the same ordering as string_view's operator<;
  // otherwise lookups miss.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                                   [](const EmbeddedEntry& entry, std::string_view key) { return entry.path < key; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

Result<std::string> EmbeddedTable::read(const EmbeddedEntry& entry) const {
  return brotliDecompress(std::string_view(reinterpret_cast<const char*>(blob_) + entry.offset, entry.size),
                          entry.rawSize);
}

Result<std::string> brotliDecompress(std::string_view compressed, std::size_t rawSize) {
  // The output is sized to the recorded raw size up front, so the decoder writes straight into the
  // string.
  std::string out(rawSize, '\0');
  std::size_t decodedSize = rawSize;
  const auto status =
      BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const uint8_t*>(compressed.data()), &decodedSize,
                              reinterpret_cast<uint8_t*>(out.data()));
  // Any decoder status other than success, or a decoded length different from the recorded one, is
  // treated as a damaged entry.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != rawSize) {
    return fail("embedded file is damaged (brotli stream does not decode to its recorded size)");
  }
  return out;
}

}  // namespace veyra::embed
