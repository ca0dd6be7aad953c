#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace veyra::embed {

// One file of the web client's build output, compressed with brotli.
struct EmbeddedEntry {
  std::string_view path;     // absolute path inside the web client, e.g. "/index.html"
  std::size_t offset;        // into the blob
  std::size_t size;          // compressed bytes
  std::size_t rawSize;       // bytes once decompressed
  std::span<const std::string_view> scriptHashes;  // HTML only: 'sha256-…' of each inline script
};

// The immutable table compiled into the executable. Entries are sorted by path.
class EmbeddedTable {
 public:
  constexpr EmbeddedTable(std::span<const EmbeddedEntry> entries, const unsigned char* blob)
      : entries_(entries), blob_(blob) {}

  // Exact lookup: no normalisation, no directory indexes, no file system.
  const EmbeddedEntry* find(std::string_view path) const;

  // The decompressed bytes of an entry.
  Result<std::string> read(const EmbeddedEntry& entry) const;

  std::span<const EmbeddedEntry> entries() const { return entries_; }

 private:
  std::span<const EmbeddedEntry> entries_;
  const unsigned char* blob_;
};

// Decompresses a brotli stream whose decoded size is known.
Result<std::string> brotliDecompress(std::string_view compressed, std::size_t rawSize);

// The table of this executable (written by the build step).
const EmbeddedTable& embeddedFiles();

}  // namespace veyra::embed
