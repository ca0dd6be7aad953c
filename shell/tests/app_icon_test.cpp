#include "app/app_icon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace veyra::app {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class IconFileTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    char pattern[] = "/tmp/veyra-icon-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(IconFileTest, WritesTheImageAndRefreshesAStaleOne) {
  const fs::path icons = dir / "cache" / "icons";
  const auto written = writeIconFile(icons, appIconPng());
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(written.value(), (icons / "veyra.png").string());
  EXPECT_EQ(read(written.value()), appIconPng());

  // The same bytes: the file is left as it is.
  struct stat before {};
  ASSERT_EQ(stat(written.value().c_str(), &before), 0);
  ASSERT_TRUE(writeIconFile(icons, appIconPng()).ok());
  struct stat after {};
  ASSERT_EQ(stat(written.value().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // An older image of the same size (another build's icon) is replaced.
  std::string stale(appIconPng());
  stale[stale.size() / 2] ^= 0x01;
  std::ofstream(written.value(), std::ios::binary | std::ios::trunc) << stale;
  ASSERT_TRUE(writeIconFile(icons, appIconPng()).ok());
  EXPECT_EQ(read(written.value()), appIconPng());
  EXPECT_EQ(std::distance(fs::directory_iterator(icons), fs::directory_iterator()), 1);  // no leftovers
}

TEST_F(IconFileTest, AFolderThatCannotBeMadeIsAnError) {
  std::ofstream(dir / "file") << "not a folder";
  EXPECT_FALSE(writeIconFile(dir / "file" / "icons", appIconPng()).ok());
}

}  // namespace
}  // namespace veyra::app
