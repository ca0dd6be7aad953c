/*
 * Registers the process commands: exit quits the host with an exit code, and restart spawns the
 * program again with the same arguments before quitting.
 */
#include "services/process_service.h"

#include <glib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "common/glib_ptr.h"
#include "host/web_view_host.h"

namespace veyra::services {

void ProcessService::attach(ServiceContext& context) {
  host::WebViewHost& host = context.host;
  context.bridge.registerCommand("plugin:process|exit", [&host](const bridge::Invocation& call) {
    int code = 0;
    // A code that is missing or not an integer leaves the exit code at 0.
    if (const auto it = call.args().find("code"); it != call.args().end() && it->is_number_integer()) {
      code = it->get<int>();
    }
    call.resolve();
    // The quit is posted to the host, so it runs later, after this handler has resolved the call.
    host.post([&host, code] { host.quit(code); });
  });

  context.bridge.registerCommand("plugin:process|restart", [this, &host](const bridge::Invocation& call) {
    // The same arguments, with the program to run again in place of argv[0].
    std::vector<std::string> args{launch_.executable};
    // argv[0] is replaced by the executable; for example, executable "/opt/App.AppImage" with argv
    // ["app", "--x"] becomes ["/opt/App.AppImage", "--x"].
    if (!launch_.argv.empty()) args.insert(args.end(), launch_.argv.begin() + 1, launch_.argv.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    // The char pointers point into args, which outlives the call; a spawn failure leaves the
    // process running and rejects the call.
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
