#include "services/process_service.h"

#include <glib.h>

#include <cstdio>

#include "bridge/bridge.h"
#include "common/glib_ptr.h"
#include "host/web_view_host.h"

namespace veyra::services {

void ProcessService::attach(ServiceContext& context) {
  host::WebViewHost& host = context.host;
  context.bridge.registerCommand("plugin:process|exit", [&host](const bridge::Invocation& call) {
    int code = 0;
    if (const auto it = call.args().find("code"); it != call.args().end() && it->is_number_integer()) {
      code = it->get<int>();
    }
    call.resolve();
    host.post([&host, code] { host.quit(code); });
  });

  context.bridge.registerCommand("plugin:process|restart", [this, &host](const bridge::Invocation& call) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launch_.executable.c_str()));
    for (std::size_t i = 1; i < launch_.argv.size(); ++i) argv.push_back(const_cast<char*>(launch_.argv[i].c_str()));
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
      GErrorPtr owned(error);
      call.reject("restarting failed: " + errorText(error, "the program could not be started"));
      return;
    }
    // The page gets no answer: the process ends.
    std::fprintf(stderr, "[process] restarting\n");
    host.quit(0);
  });
}

}  // namespace veyra::services
