// Build step: packs the web client's build output into the shell executable.
//
// Every regular file under --dist is compressed with brotli into one blob; a
// generated source file holds the sorted index (path, offset, sizes) and, for
// HTML files, the CSP hashes of their inline scripts. The start page gets the
// native release stamp first in its head, and "native-release.json" is added.
// Outputs are rewritten only when their content changes, so an unchanged dist
// does not relink the shell; compressed files are cached by content hash.
#include <brotli/encode.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "embed/html_scripts.h"
#include "embed/release_stamp.h"

namespace fs = std::filesystem;
using veyra::embed::ReleaseStamp;

namespace {

struct Options {
  fs::path dist, outSource, outBlob, cache;
  ReleaseStamp stamp;
};

struct File {
  std::string raw;
  std::string compressed;
  std::vector<std::string> hashes;
};

[[noreturn]] void die(const std::string& message) {
  std::cerr << "embed_gen: " << message << "\n";
  std::exit(1);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void writeIfChanged(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::exists(path, ec) && fs::file_size(path, ec) == content.size() && readFile(path) == content) return;
  fs::create_directories(path.parent_path(), ec);
  // A temporary name of its own per writer: two threads (or the two shells'
  // build steps sharing the cache) may write the same cached file at once.
  static std::atomic<unsigned> serial{0};
  const fs::path temp = path.string() + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) die("cannot write " + temp.string());
  }
  fs::rename(temp, path, ec);
  if (ec) die("cannot write " + path.string() + ": " + ec.message());
}

std::string hexDigest(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

bool isTextual(const std::string& path) {
  for (const char* ext : {".html", ".js", ".mjs", ".css", ".json", ".map", ".svg", ".txt", ".xml", ".webmanifest"}) {
    const std::string e(ext);
    if (path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

std::string compress(const std::string& path, const std::string& raw, const fs::path& cache) {
  const fs::path cached = cache / (hexDigest(raw) + ".br");
  std::error_code ec;
  if (fs::exists(cached, ec)) return readFile(cached);
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  std::size_t size = out.size();
  const BrotliEncoderMode mode = isTextual(path) ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC;
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    die("brotli could not compress " + path);
  }
  out.resize(size);
  writeIfChanged(cached, out);
  return out;
}

std::string cppString(std::string_view text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--dist") o.dist = value;
    else if (key == "--out") o.outSource = value;
    else if (key == "--blob") o.outBlob = value;
    else if (key == "--cache") o.cache = value;
    else if (key == "--version") o.stamp.version = value;
    else if (key == "--platform") o.stamp.platform = value;
    else if (key == "--web") o.stamp.web = value;
    else die("unknown option " + key);
  }
  if (o.dist.empty() || o.outSource.empty() || o.outBlob.empty() || o.cache.empty() || o.stamp.version.empty()) {
    die("usage: embed_gen --dist DIR --out FILE.cpp --blob FILE.bin --cache DIR --version V --platform P --web W");
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) die("libsodium did not start");
  const Options options = parse(argc, argv);
  std::error_code ec;
  if (!fs::is_directory(options.dist, ec)) {
    die("the web client's build output " + options.dist.string() + " is missing (run `make build` first)");
  }
  fs::create_directories(options.cache, ec);

  std::map<std::string, File> files;
  for (auto it = fs::recursive_directory_iterator(options.dist); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {  // build stamps, editor files
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink() || !it->is_regular_file()) continue;  // never follow links out of the folder
    std::string key("/");
    key += fs::relative(it->path(), options.dist).generic_string();
    files[key].raw = readFile(it->path());
  }
  if (files.find("/index.html") == files.end()) die(options.dist.string() + " has no index.html");

  files["/index.html"].raw = veyra::embed::applyReleaseStamp(files["/index.html"].raw, options.stamp);
  files["/native-release.json"].raw = veyra::embed::releaseStampJson(options.stamp) + "\n";

  std::vector<std::pair<const std::string, File>*> work;
  for (auto& entry : files) work.push_back(&entry);
  std::atomic<std::size_t> next{0};
  const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
  {
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        for (std::size_t i = next++; i < work.size(); i = next++) {
          auto& [path, file] = *work[i];
          file.compressed = compress(path, file.raw, options.cache);
          if (path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0) {
            file.hashes = veyra::embed::inlineScriptHashes(file.raw);
          }
        }
      });
    }
  }

  std::string blob;
  std::ostringstream index;
  std::ostringstream hashes;
  std::size_t n = 0;
  for (const auto& [path, file] : files) {
    std::string span = "{}";
    if (!file.hashes.empty()) {
      hashes << "constexpr std::string_view kHashes" << n << "[] = {";
      for (const auto& h : file.hashes) hashes << cppString(h) << ", ";
      hashes << "};\n";
      span = "std::span<const std::string_view>(kHashes" + std::to_string(n) + ")";
    }
    index << "    {" << cppString(path) << ", " << blob.size() << "u, " << file.compressed.size() << "u, "
          << file.raw.size() << "u, " << span << "},\n";
    blob += file.compressed;
    ++n;
  }
  const fs::path blobPath = fs::absolute(options.outBlob);
  writeIfChanged(blobPath, blob);

  std::ostringstream source;
  source << "// Generated by embed_gen from " << options.dist.generic_string() << "; do not edit.\n"
         << "// " << n << " files; blob sha256 " << hexDigest(blob) << "\n"
         << "#include <span>\n#include <string_view>\n\n#include \"embed/embedded_table.h\"\n\n"
         << "__asm__(\".section .rodata.veyra_embed,\\\"a\\\",@progbits\\n\"\n"
         << "        \".balign 16\\n\"\n"
         << "        \".globl veyra_embedded_blob\\n\"\n"
         << "        \".hidden veyra_embedded_blob\\n\"\n"
         << "        \".type veyra_embedded_blob, @object\\n\"\n"
         << "        \"veyra_embedded_blob:\\n\"\n"
         << "        \".incbin \\\"" << blobPath.generic_string() << "\\\"\\n\"\n"
         << "        \".byte 0\\n\"\n"
         << "        \".size veyra_embedded_blob, . - veyra_embedded_blob\\n\"\n"
         << "        \".previous\\n\");\n\n"
         << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char veyra_embedded_blob[];\n\n"
         << "namespace {\n\nusing veyra::embed::EmbeddedEntry;\n\n"
         << hashes.str() << "\nconstexpr EmbeddedEntry kEntries[] = {\n"
         << index.str() << "};\n\n}  // namespace\n\n"
         << "const veyra::embed::EmbeddedTable& veyra::embed::embeddedFiles() {\n"
         << "  static const EmbeddedTable table(kEntries, veyra_embedded_blob);\n"
         << "  return table;\n}\n";
  writeIfChanged(options.outSource, source.str());
  std::cout << "embed_gen: " << n << " files, " << blob.size() << " bytes compressed\n";
  return 0;
}
