/*
** A payload the generator would refuse still cannot make the installer
** leave the Arduino folder: names with ".." components and locations that
** are absolute, carry a drive letter or a '\', or climb out with "..", are
** refused with the "not within" message before anything is created,
** written or deleted. Library names are cut off at 255 characters.
*/
#include <gtest/gtest.h>

#include <string>

#include "core.h"
#include "detect.h"
#include "install.h"
#include "test_install_support.h"

namespace {

class Unsafe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    arduino = tmp / "Arduino/";
    make_dirs(arduino);
    selected_libraries.clear();
    library_questions.clear();
  }
  void detect(const char *version) { ASSERT_TRUE(detect_fixture_release(arduino, version)); }
  int index(const std::string &name) {
    int i = payload_index(name);
    EXPECT_GE(i, 0) << name;
    return i;
  }
  /* The entry is refused as leaving the folder and nothing changes. */
  void expect_refused(const std::string &name) {
    std::map<std::string, std::string> before = tree_files(tmp.path);
    std::vector<std::string> listed = tree_list(tmp.path);
    set_error("%s", "stale message");
    EXPECT_EQ(install_entry(arduino.c_str(), index(name)), -1) << name;
    std::string error = last_error_text;
    EXPECT_EQ(error.rfind("Trying to create directory \"" + arduino, 0), 0u) << name << ": " << error;
    EXPECT_NE(error.find("\", but not within \"" + arduino + "\""), std::string::npos) << error;
    EXPECT_EQ(tree_list(tmp.path), listed) << name;
    EXPECT_EQ(tree_files(tmp.path), before) << name;
  }

  TempDir tmp;
  std::string arduino;
};

TEST_F(Unsafe, NamesThatClimbOutAreRefused) {
  detect("1.0-rc2");
  selected_libraries = {"Evil"};
  for (const char *name : {"1.0-rc2/libraries/../../escape.txt", "examples/../../escape.txt",
                           "libraries/Evil/../../../escape.txt"})
    expect_refused(name);
  EXPECT_FALSE(exists(tmp / "escape.txt"));
}

TEST_F(Unsafe, ObsoleteRemovalRefusesNamesThatClimbOut) {
  detect("1.0-rc2");
  write_file(arduino + "hardware/tolvex/victim.txt", "keep me");
  write_file(arduino + "hardware/victim.txt", "keep me too");
  expect_refused("cores/../victim.txt");
  expect_refused("cores/../../victim.txt");
  EXPECT_EQ(read_file(arduino + "hardware/tolvex/victim.txt"), "keep me");
  EXPECT_EQ(read_file(arduino + "hardware/victim.txt"), "keep me too");
}

/* Every location of release 6.6 leads outside; things that sit where they
** lead stay untouched. */
TEST_F(Unsafe, LocationsThatLeaveTheFolderAreRefused) {
  detect("6.6");
  selected_libraries = {"L"};
  write_file(tmp / "tolvex/old.c", "an obsolete core file outside");
  write_file(tmp / "boards.txt", "tolvex1.name=outside\n");
  ASSERT_TRUE(copy_fixture_jar(tmp / "pde.jar"));
  for (const char *name : {"tolvex.exe", "6.6/keywords.txt", "6.6/WINDOWS/processing/app/Base.class",
                           "6.6/libraries/L/l.h", "6.6/examples/E/E.pde", "cores/tolvex/new.c",
                           "cores/tolvex/old.c", "6.6/boards.txt"})
    expect_refused(name);
  EXPECT_FALSE(exists("/tmp/L/l.h"));
  EXPECT_FALSE(exists(tmp / "tools"));
}

TEST_F(Unsafe, LibraryNamesAreCutOffAt255Characters) {
  detect("1.0-rc2");
  std::string name255(255, 'L'), name256(256, 'M');
  selected_libraries = {name255, name256};
  std::vector<std::string> before = tree_list(tmp.path);

  /* 255 characters is a library name; below this folder its files cannot
  ** fit in 259 characters, so the writer refuses them. */
  EXPECT_EQ(install_entry(arduino.c_str(), index("libraries/" + name255 + "/a.h")), -1);
  EXPECT_EQ(std::string(last_error_text),
            "Unable to write file \"libraries/" + name255 +
                "/a.h\": the path is longer than 259 characters.");
  EXPECT_EQ(library_questions, std::vector<std::string>{name255});

  /* 256 characters is skipped without asking the library page. */
  set_error("%s", "stale message");
  EXPECT_EQ(install_entry(arduino.c_str(), index("libraries/" + name256 + "/a.h")), 0);
  EXPECT_STREQ(last_error_text, "stale message");
  EXPECT_EQ(library_questions.size(), 1u);
  EXPECT_EQ(tree_list(tmp.path), before);
}

}  // namespace
