/*
 * Registers shell open, which checks a path against isOpenablePath and hands it to the
 * SystemOpener, whose callback settles the page's call.
 */
#include "services/shell_open_service.h"

#include "bridge/bridge.h"
#include "services/shell_open_rule.h"
#include "services/system_opener.h"

namespace veyra::services {

void ShellOpenService::attach(ServiceContext& context) {
  SystemOpener& opener = context.opener;
  context.bridge.registerCommand("plugin:shell|open", [&opener](const bridge::Invocation& call) {
    // A missing or non-string path becomes empty, which fails the pattern check below.
    const std::string path = stringMember(call.args(), "path").value_or("");
    // As in the opener service, a null "with" is treated as absent.
    if (const auto with = call.args().find("with"); with != call.args().end() && !with->is_null()) {
      call.reject("opening with a named program is not supported");
      return;
    }
    // The bridge checked the scope already; the service does not rely on it.
    if (!isOpenablePath(path)) {
      call.reject("path may not be opened: only mailto:, tel:, http:// and https:// addresses are allowed");
      return;
    }
    opener.openUri(path, [call](const Result<void>& done) { call.settle(done); });
  });
}

}  // namespace veyra::services
