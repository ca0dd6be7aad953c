/*
 * Tests writeIconFile: it creates the icon folder and writes veyra.png there, leaves a file with
 * the same bytes alone, replaces one whose bytes differ without leaving other files behind, and
 * fails when the folder cannot be created.
 */
#include "app/app_icon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_files.h"

namespace veyra::app {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

class IconFileTest : public ::testing::Test {
 protected:
  testing::TempDir temp{"veyra-icon"};
  const fs::path& dir = temp.path();
};

TEST_F(IconFileTest, WritesTheImageAndRefreshesAStaleOne) {
  const fs::path icons = dir / "cache" / "icons";
  const auto written = writeIconFile(icons, appIconPng());
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(written.value(), (icons / "veyra.png").string());
  EXPECT_EQ(readFile(written.value()), appIconPng());

  // The same bytes: the file is left as it is.
  struct stat before {};
  ASSERT_EQ(stat(written.value().c_str(), &before), 0);
  ASSERT_TRUE(writeIconFile(icons, appIconPng()).ok());
  struct stat after {};
  ASSERT_EQ(stat(written.value().c_str(), &after), 0);
  // A file renamed over the old one would have a new inode, so an equal inode shows the matching
  // icon was not swapped out.
  EXPECT_EQ(after.st_ino, before.st_ino);

  // An older image of the same size (another build's icon) is replaced.
  std::string stale(appIconPng());
  // Flipping one bit keeps the size, so the refresh must be decided by content and not by length
  // alone.
  stale[stale.size() / 2] ^= 0x01;
  std::ofstream(written.value(), std::ios::binary | std::ios::trunc) << stale;
  ASSERT_TRUE(writeIconFile(icons, appIconPng()).ok());
  EXPECT_EQ(readFile(written.value()), appIconPng());
  EXPECT_EQ(std::distance(fs::directory_iterator(icons), fs::directory_iterator()), 1);  // no leftovers
}

TEST_F(IconFileTest, AFolderThatCannotBeMadeIsAnError) {
  // A regular file where a folder is expected makes creating "file/icons" impossible.
  std::ofstream(dir / "file") << "not a folder";
  EXPECT_FALSE(writeIconFile(dir / "file" / "icons", appIconPng()).ok());
}

}  // namespace
}  // namespace veyra::app
