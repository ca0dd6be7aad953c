/*
 * Picks the content type of a served path from its last extension. The extension must match a
 * fixed table exactly, case included, and anything else is application/octet-stream.
 */
#include "embed/content_type.h"

#include <array>
#include <utility>

namespace veyra::embed {
namespace {

// The count in the type must equal the number of entries. Lookup is a linear, case-sensitive scan,
// so ".PNG" is not found and gets the fallback type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 31> kTypes{{
    {".html", "text/html"},
    {".htm", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".xml", "application/xml"},
    {".txt", "text/plain"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},
    {".oga", "audio/ogg"},
    {".opus", "audio/ogg"},
    {".wav", "audio/wav"},
    {".webm", "video/webm"},
    {".mp4", "video/mp4"},
    {".pdf", "application/pdf"},
}};

}  // namespace

std::string_view contentTypeFor(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a directory name: "/a.b/c" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  // ext keeps its dot and is only the last extension: "/x.tar.gz" looks up ".gz".
  const auto ext = path.substr(dot);
  for (const auto& [known, type] : kTypes) {
    if (known == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace veyra::embed
