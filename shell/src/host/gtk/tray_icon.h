#pragma once

#include <memory>
#include <string>

namespace veyra::host {

// The notification-area icon: the application image, no menu, no click
// action. Without a tray host on the desktop it simply does not show.
class TrayIcon {
 public:
  // `iconPath`: a PNG file the tray host can read.
  static std::unique_ptr<TrayIcon> create(const std::string& id, const std::string& iconPath,
                                          const std::string& title);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

 private:
  struct Impl;
  explicit TrayIcon(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace veyra::host
