/*
 * Registers the opener commands: open_url hands an address to the system's default handler, and
 * reveal_item_in_dir shows a file in the file manager. Each command validates the page's arguments
 * itself and rejects bad input before the SystemOpener is called. The opener's callback then
 * settles the page's call.
 */
#include "services/opener_service.h"

#include <filesystem>

#include "bridge/bridge.h"
#include "services/system_opener.h"

namespace veyra::services {

void OpenerService::attach(ServiceContext& context) {
  SystemOpener& opener = context.opener;
  context.bridge.registerCommand("plugin:opener|open_url", [&opener](const bridge::Invocation& call) {
    const Json& args = call.args();
    // A "with" that is null counts as left out; any other value is rejected.
    if (const auto with = args.find("with"); with != args.end() && !with->is_null()) {
      call.reject("opening with a named program is not supported; leave \"with\" out to use the default handler");
      return;
    }
    // The bridge checked the scope already; the service does not rely on it.
    const auto url = stringMember(args, "url");
    // A missing url and one outside the opener scope get the same rejection.
    if (!url || !bridge::withinScope(bridge::Scope::OpenerUrl, *url)) {
      call.reject("only mailto:, tel:, http:// and https:// addresses can be opened");
      return;
    }
    opener.openUri(*url, [call](const Result<void>& done) { call.settle(done); });
  });

  context.bridge.registerCommand("plugin:opener|reveal_item_in_dir", [&opener](const bridge::Invocation& call) {
    const Json& args = call.args();
    std::vector<std::string> paths;
    // A "paths" array takes precedence over "path"; non-string entries in it are skipped.
    if (const auto list = args.find("paths"); list != args.end() && list->is_array()) {
      for (const auto& p : *list) {
        if (p.is_string()) paths.push_back(p.get<std::string>());
      }
    } else if (const auto one = args.find("path"); one != args.end() && one->is_string()) {
      paths.push_back(one->get<std::string>());
    }
    if (paths.empty()) {
      call.reject("reveal_item_in_dir needs a path");
      return;
    }
    for (const auto& p : paths) {
      std::error_code ec;
      // The exists check takes an error code, so an unreadable path counts as missing instead of
      // throwing; a relative path such as "a.txt" is rejected.
      if (!std::filesystem::path(p).is_absolute() || !std::filesystem::exists(p, ec)) {
        call.reject("\"" + p + "\" is not an existing absolute path");
        return;
      }
    }
    // Every path is checked, but only the first one is passed to the file manager.
    opener.revealInFolder(paths.front(), [call](const Result<void>& done) { call.settle(done); });
  });
}

}  // namespace veyra::services
