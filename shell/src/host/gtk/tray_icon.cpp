/*
 * Puts an icon in the desktop's notification area through the AppIndicator library, keeping the
 * indicator object inside the hidden Impl. create splits the icon path into a folder and a file
 * stem, builds the indicator from them, then sets its title and marks it active. A null indicator
 * makes create return null instead of an icon.
 */
#include "host/gtk/tray_icon.h"

#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "common/glib_ptr.h"

namespace veyra::host {

struct TrayIcon::Impl {
  GObjectPtr<AppIndicator> indicator;
};

TrayIcon::TrayIcon(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TrayIcon::~TrayIcon() = default;

std::unique_ptr<TrayIcon> TrayIcon::create(const std::string& id, const std::string& iconPath,
                                           const std::string& title) {
  // For "/opt/app/icon.png" the indicator is given the name "icon" and the folder "/opt/app".
  const std::filesystem::path path(iconPath);
  auto impl = std::make_unique<Impl>();
  // The indicator looks the icon up by name in the given folder.
  impl->indicator = adoptRef(app_indicator_new_with_path(id.c_str(), path.stem().c_str(),
                                                         APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                         path.parent_path().c_str()));
  // Title and status are set only on an indicator that was created.
  if (!impl->indicator) return nullptr;
  app_indicator_set_title(impl->indicator.get(), title.c_str());
  app_indicator_set_status(impl->indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
  return std::unique_ptr<TrayIcon>(new TrayIcon(std::move(impl)));
}

}  // namespace veyra::host
