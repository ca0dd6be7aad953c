#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veyra::embed {

// One <script> element of an HTML document, as byte offsets into it.
struct ScriptElement {
  std::size_t tagStart = 0;      // the '<' of "<script"
  std::size_t tagEnd = 0;        // just after the start tag's '>'
  std::size_t contentEnd = 0;    // the '<' of "</script" (or the end of the document)
  bool external = false;         // carries a src attribute

  std::string_view content(std::string_view html) const { return html.substr(tagEnd, contentEnd - tagEnd); }
};

// Finds the script elements of a document with the tokenizer rules that matter
// for them: comments are skipped and the contents of raw-text elements
// (script, style, textarea, title) are never taken for tags.
std::vector<ScriptElement> findScriptElements(std::string_view html);

// SHA-256 of the bytes, base64, as a CSP source expression: 'sha256-…'.
std::string sha256Source(std::string_view bytes);

// The source expressions of every inline script element, in document order.
std::vector<std::string> inlineScriptHashes(std::string_view html);

}  // namespace veyra::embed
