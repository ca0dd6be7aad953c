/*
 * Installs an update package by writing it to a hidden temporary file in the target's folder and
 * renaming it over the target; installTarget takes the target from $APPIMAGE and accepts only an
 * absolute path. Keeping the temporary file in the same folder keeps the rename within one
 * filesystem, so the target is swapped in one step.
 */
#include "update/installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace veyra::update {

std::optional<std::filesystem::path> installTarget() {
  const char* appImage = std::getenv("APPIMAGE");
  if (appImage == nullptr || *appImage == '\0') return std::nullopt;
  std::filesystem::path path(appImage);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

Result<void> installPackage(const std::filesystem::path& target, std::string_view package) {
  if (package.empty()) return fail("the update package is empty");
  std::string hidden(".");
  hidden += target.filename().string();
  hidden += ".update-XXXXXX";
  // For a target /opt/Veyra.AppImage this gives /opt/.Veyra.AppImage.update-XXXXXX, whose last six
  // characters mkstemp replaces in place.
  std::string temp = (target.parent_path() / hidden).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail("cannot write the update next to " + target.string() + ": " + std::strerror(errno));
  // Closes and removes the partial file for failures that happen while the descriptor is still
  // open.
  const auto abandon = [&](const std::string& why) -> Result<void> {
    close(fd);
    unlink(temp.c_str());
    return fail(why);
  };
  std::size_t written = 0;
  while (written < package.size()) {
    const ssize_t n = write(fd, package.data() + written, package.size() - written);
    if (n < 0) {
      // A write interrupted by a signal is retried; a short write just advances written and loops
      // for the rest.
      if (errno == EINTR) continue;
      return abandon(std::string("writing the update failed: ") + std::strerror(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  // The bytes are synced to disk before the rename so the target never appears under its name with
  // unwritten contents.
  if (fchmod(fd, 0755) != 0 || fsync(fd) != 0) {
    return abandon(std::string("preparing the update failed: ") + std::strerror(errno));
  }
  if (close(fd) != 0) {
    unlink(temp.c_str());
    return fail(std::string("writing the update failed: ") + std::strerror(errno));
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    unlink(temp.c_str());
    return fail("installing the update over " + target.string() + " failed: " + why);
  }
  return {};
}

}  // namespace veyra::update
