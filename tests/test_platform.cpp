/*
** The POSIX stand-in answers as the Windows calls would: folders, files,
** the Documents folder and a replacing rename.
*/
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform.h"

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tolvex_plat_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const char *h = getenv("HOME");
    saved_home = h ? h : "";
    had_home = h != nullptr;
  }
  void TearDown() override {
    if (had_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  void write(const std::string &path, const char *text) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
  }
  std::string dir, saved_home;
  bool had_home = false;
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
  char buf[260];
  setenv("HOME", dir.c_str(), 1);
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir) << "no Documents folder: the home folder";
  ASSERT_EQ(mkdir((dir + "/Documents").c_str(), 0777), 0);
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir + "/Documents");
  setenv("HOME", (dir + "//").c_str(), 1);
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir + "/Documents") << "trailing separators of HOME";
}

TEST_F(PlatformTest, DocumentsFolderFailures) {
  char buf[260];
  unsetenv("HOME");
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  setenv("HOME", "", 1);
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  setenv("HOME", (dir + "/gone").c_str(), 1);
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  setenv("HOME", dir.c_str(), 1);
  EXPECT_EQ(plat_documents_folder(buf, 4), -1) << "does not fit";
  EXPECT_STREQ(plat_root_folder(), "/");
}

}  // namespace
