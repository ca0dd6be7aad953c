/*
 * Embeds the image file named by VEYRA_ICON_FILE into a read-only section of the executable at
 * assembly time and exposes it as a string_view between two hidden labels. writeIconFile copies
 * those bytes to a file on disk for programs that read icons from paths. It first compares any
 * existing file with the embedded bytes, so a launch with an unchanged image writes nothing.
 */
#include "app/app_icon.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

// The start and end labels bracket the included bytes, so their distance is the image size; hidden
// visibility keeps both labels out of the dynamic symbol table.
__asm__(".section .rodata.veyra_icon,\"a\",@progbits\n"
        ".globl veyra_app_icon\n"
        ".hidden veyra_app_icon\n"
        "veyra_app_icon:\n"
        ".incbin \"" VEYRA_ICON_FILE "\"\n"
        ".globl veyra_app_icon_end\n"
        ".hidden veyra_app_icon_end\n"
        "veyra_app_icon_end:\n"
        ".previous\n");

extern "C" __attribute__((visibility("hidden"))) const char veyra_app_icon[];
extern "C" __attribute__((visibility("hidden"))) const char veyra_app_icon_end[];

namespace veyra::app {

std::string_view appIconPng() {
  // For example, labels 4096 bytes apart give a 4096-byte view; no terminating zero follows the
  // data.
  return std::string_view(veyra_app_icon, static_cast<std::size_t>(veyra_app_icon_end - veyra_app_icon));
}

Result<std::string> writeIconFile(const std::filesystem::path& directory, std::string_view png) {
  const std::filesystem::path file = directory / "veyra.png";
  {
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file leaves `in` false and falls through to writing; the whole file
    // is read before it is compared.
    if (in && std::string(std::istreambuf_iterator<char>(in), {}) == png) return file.string();
  }
  std::error_code ec;
  // The error is ignored here; if the folder is still missing, opening the temporary file below
  // fails and reports it.
  std::filesystem::create_directories(directory, ec);
  // Written beside it and renamed over it, so a reader never sees half an image.
  const std::filesystem::path temp = file.string() + ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!out.flush()) {
      std::filesystem::remove(temp, ec);
      return fail("cannot write " + temp.string() + ": " + std::strerror(errno));
    }
  }
  // On one filesystem the rename replaces the old file in a single step.
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail("cannot write " + file.string() + ": " + ec.message());
  }
  return file.string();
}

}  // namespace veyra::app
