/*
 * Tests installPackage and installTarget in a temporary directory. A successful install replaces
 * the file's contents, sets mode 0755 and leaves no extra files, while failed installs keep the
 * old file. The install target comes from the APPIMAGE environment variable and must be an
 * absolute path.
 */
#include "update/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "test_files.h"

namespace veyra::update {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

class InstallerTest : public ::testing::Test {
 protected:
  testing::TempDir temp{"veyra-installer"};
  // dir refers into temp, which is declared first and so is already built when dir is bound.
  const fs::path& dir = temp.path();
};

TEST_F(InstallerTest, ReplacesTheTargetExecutable) {
  const fs::path target = dir / "Veyra.AppImage";
  std::ofstream(target) << "old build";
  ASSERT_TRUE(installPackage(target, "new build").ok());
  EXPECT_EQ(readFile(target), "new build");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // 0755 makes the replaced file executable by everyone and writable only by its owner.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no leftovers
}

TEST_F(InstallerTest, FailuresLeaveTheTargetAlone) {
  const fs::path target = dir / "Veyra.AppImage";
  std::ofstream(target) << "old build";
  // An empty package and a target in a missing folder both fail. The directory count below shows
  // no temporary file is left behind.
  EXPECT_FALSE(installPackage(target, "").ok());
  EXPECT_FALSE(installPackage(dir / "missing-folder" / "Veyra.AppImage", "new").ok());
  EXPECT_EQ(readFile(target), "old build");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(InstallTarget, ComesFromTheAppImageRuntime) {
  // The current value is saved and restored at the end, so later tests see the same environment.
  const char* saved = std::getenv("APPIMAGE");
  const std::string keep = saved != nullptr ? saved : "";
  unsetenv("APPIMAGE");
  // With APPIMAGE unset, and with a relative value, there is no target. Only the absolute path is
  // returned.
  EXPECT_FALSE(installTarget().has_value());
  setenv("APPIMAGE", "relative/Veyra.AppImage", 1);
  EXPECT_FALSE(installTarget().has_value());
  setenv("APPIMAGE", "/opt/Veyra.AppImage", 1);
  EXPECT_EQ(installTarget(), fs::path("/opt/Veyra.AppImage"));
  if (saved != nullptr) setenv("APPIMAGE", keep.c_str(), 1);
  else unsetenv("APPIMAGE");
}

}  // namespace
}  // namespace veyra::update
