#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/json.h"
#include "services/service.h"

namespace veyra::services {

// What a page notification becomes on the desktop.
struct DesktopNotification {
  std::string summary;
  std::string body;
  bool silent = false;
};

// Reads { title, body, silent, … } as the page's notification interface sends it.
DesktopNotification notificationFromOptions(const Json& options);

// Escapes the characters a notification server with body markup would read as tags.
std::string escapeMarkup(std::string_view text);

// "notification": system notifications through the desktop's notification
// service (org.freedesktop.Notifications); its page script replaces the
// page's notification interface.
class NotificationService final : public Service {
 public:
  explicit NotificationService(std::string script);
  ~NotificationService() override;
  std::string_view name() const override { return "notification"; }
  std::string pageScript() const override { return script_; }
  void attach(ServiceContext& context) override;

 private:
  struct Server;
  std::string script_;
  std::string appName_;
  std::string desktopEntry_;
  std::string iconPath_;
  std::shared_ptr<Server> server_;
};

}  // namespace veyra::services
