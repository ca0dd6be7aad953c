/*
 * A small HTML scanner that finds <script> elements as byte offsets, for CSP hashing and nonce
 * insertion. findScriptElements walks the '<' positions, skipping comments and anything that is
 * not a start tag, and parses each start tag with readStartTag. For raw-text elements it then
 * jumps to the end tag found by findEndTag, so their contents are never read as markup.
 * sha256Source and inlineScriptHashes turn the inline contents into 'sha256-…' source expressions.
 */
#include "embed/html_scripts.h"

#include <sodium.h>

#include <array>
#include <cctype>

#include "common/base64.h"

namespace veyra::embed {
namespace {

// Only the text is lower-cased, so `prefix` must already be lower case. A start past the end, or
// too little text left, gives false.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (at > text.size() || text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  }
  return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Position of "</name" (any case) at or after `from`, or npos.
std::size_t findEndTag(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t i = html.find('<', from); i != std::string_view::npos; i = html.find('<', i + 1)) {
    if (i + 1 < html.size() && html[i + 1] == '/' && startsWithNoCase(html, i + 2, name)) {
      const std::size_t after = i + 2 + name.size();
      // The name must end at a space, '>', '/' or the end of the document, so looking for "script"
      // skips "</scripts>".
      if (after >= html.size() || isSpace(html[after]) || html[after] == '>' || html[after] == '/') return i;
    }
  }
  return std::string_view::npos;
}

// A parsed start tag: its lower-cased name, the offset just past its '>' (the document end when
// unterminated), and whether it carries a src attribute.
struct Tag {
  std::string name;
  std::size_t end = 0;  // after '>'
  bool hasSrc = false;
};

// Reads the start tag at `at` ('<' followed by a letter).
Tag readStartTag(std::string_view html, std::size_t at) {
  Tag tag;
  std::size_t i = at + 1;
  // The name runs to a space, '>' or '/', and is lower-cased, so "<SCRIPT>" reads as "script".
  while (i < html.size() && !isSpace(html[i]) && html[i] != '>' && html[i] != '/') {
    tag.name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(html[i]))));
    ++i;
  }
  while (i < html.size()) {
    while (i < html.size() && (isSpace(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    std::string attribute;
    while (i < html.size() && !isSpace(html[i]) && html[i] != '>' && html[i] != '/' && html[i] != '=') {
      attribute.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(html[i]))));
      ++i;
    }
    // Reached only on a character that cannot start an attribute name, such as a stray '='.
    // Stepping past it keeps the loop moving.
    if (attribute.empty()) {  // a stray '=' or similar: skip it
      ++i;
      continue;
    }
    // Any src attribute marks the script external, with or without a value: "<script src>" counts.
    if (attribute == "src") tag.hasSrc = true;
    while (i < html.size() && isSpace(html[i])) ++i;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && isSpace(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i];
        const std::size_t close = html.find(quote, i + 1);
        // A quoted value is skipped whole, so a '>' inside it does not end the tag. An unclosed
        // quote runs to the end of the document.
        i = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (i < html.size() && !isSpace(html[i]) && html[i] != '>') ++i;
      }
    }
  }
  // A tag with no closing '>' extends to the end of the document.
  tag.end = html.size();
  return tag;
}

}  // namespace

std::vector<ScriptElement> findScriptElements(std::string_view html) {
  std::vector<ScriptElement> scripts;
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.substr(i, 4) == "<!--") {
      const std::size_t close = html.find("-->", i + 4);
      // An unclosed comment hides the rest of the document, so any scripts after it are not
      // reported.
      if (close == std::string_view::npos) break;
      i = close + 3;
      continue;
    }
    // A '<' not followed by a letter ("</div>", "< 3") is not a start tag. End tags are skipped
    // this way, including the "</script" that scanning resumes at.
    if (i + 1 >= html.size() || !std::isalpha(static_cast<unsigned char>(html[i + 1]))) {
      ++i;
      continue;
    }
    const Tag tag = readStartTag(html, i);
    if (tag.name == "script") {
      const std::size_t close = findEndTag(html, tag.end, "script");
      // A script without an end tag has contents up to the end of the document.
      const std::size_t contentEnd = close == std::string_view::npos ? html.size() : close;
      scripts.push_back({i, tag.end, contentEnd, tag.hasSrc});
      i = contentEnd;
    } else if (tag.name == "style" || tag.name == "textarea" || tag.name == "title") {
      const std::size_t close = findEndTag(html, tag.end, tag.name);
      // Skipping the contents of style, textarea and title means a "<script" written inside a
      // <title> is not taken for an element.
      i = close == std::string_view::npos ? html.size() : close;
    } else {
      i = tag.end;
    }
  }
  return scripts;
}

std::string sha256Source(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  // The bytes are hashed exactly as they stand between the tags, so any change to the whitespace
  // of a script changes its hash.
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return "'sha256-" + base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())) + "'";
}

std::vector<std::string> inlineScriptHashes(std::string_view html) {
  std::vector<std::string> hashes;
  for (const auto& script : findScriptElements(html)) {
    // External scripts have no inline body to hash and are skipped. The hashes keep document
    // order.
    if (!script.external) hashes.push_back(sha256Source(script.content(html)));
  }
  return hashes;
}

}  // namespace veyra::embed
