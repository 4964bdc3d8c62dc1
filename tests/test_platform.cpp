/*
** The platform layer's folders, files and replacing rename, the same on
** both systems; and the POSIX stand-in's Documents folder, which it finds
** from HOME as the Windows shell would report it.
*/
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "platform.h"
#include "test_support.h"

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  void TearDown() override { ASSERT_TRUE(support::remove_tree(dir)); }
  void write(const std::string &path, const char *text) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
  }
  support::SavedEnv home{"HOME"};
  std::string dir = support::make_temp_folder("tolvex_plat");
};

TEST_F(PlatformTest, MakeDirAndListable) {
  std::string sub = dir + "/sub";
  EXPECT_FALSE(plat_dir_listable(sub.c_str()));
  EXPECT_EQ(plat_make_dir(sub.c_str()), 0);
  EXPECT_TRUE(plat_dir_listable((sub + "/").c_str()));
  EXPECT_EQ(plat_make_dir(sub.c_str()), -1) << "already there";
  EXPECT_EQ(plat_make_dir((dir + "/missing/child").c_str()), -1) << "parent must exist";
  write(dir + "/file", "x");
  EXPECT_FALSE(plat_dir_listable((dir + "/file").c_str()));
  EXPECT_EQ(plat_make_dir((dir + "/file/").c_str()), -1);
}

TEST_F(PlatformTest, FileSizeRemoveReplace) {
  long long size = -7;
  EXPECT_EQ(plat_file_size((dir + "/none").c_str(), &size), -1);
  EXPECT_EQ(size, -7);
  write(dir + "/a", "hello");
  write(dir + "/b", "old text");
  ASSERT_EQ(plat_file_size((dir + "/a").c_str(), &size), 0);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(plat_replace_file((dir + "/a").c_str(), (dir + "/b").c_str()), 0);
  ASSERT_EQ(plat_file_size((dir + "/b").c_str(), &size), 0);
  EXPECT_EQ(size, 5) << "the new file replaced the old one";
  EXPECT_EQ(plat_file_size((dir + "/a").c_str(), &size), -1);
  EXPECT_EQ(plat_remove_file((dir + "/b").c_str()), 0);
  EXPECT_EQ(plat_remove_file((dir + "/b").c_str()), -1);
}

TEST_F(PlatformTest, DocumentsFolderPrefersDocuments) {
  SKIP_ON_WINDOWS("HOME is the POSIX stand-in's source (test_driver_windows asks the shell)");
  char buf[260];
  support::set_env("HOME", dir);
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir) << "no Documents folder: the home folder";
  ASSERT_TRUE(std::filesystem::create_directory(dir + "/Documents"));
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir + "/Documents");
  support::set_env("HOME", dir + "//");
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir + "/Documents") << "trailing separators of HOME";
}

TEST_F(PlatformTest, DocumentsFolderFailures) {
  SKIP_ON_WINDOWS("HOME is the POSIX stand-in's source (test_driver_windows asks the shell)");
  char buf[260];
  support::unset_env("HOME");
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  support::set_env("HOME", "");
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  support::set_env("HOME", dir + "/gone");
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  support::set_env("HOME", dir);
  EXPECT_EQ(plat_documents_folder(buf, 4), -1) << "does not fit";
  EXPECT_STREQ(plat_root_folder(), "/");
}

}  // namespace
