#include "app/app_icon.h"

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
  return std::string_view(veyra_app_icon, static_cast<std::size_t>(veyra_app_icon_end - veyra_app_icon));
}

}  // namespace veyra::app
