/*
** Jar patching replaces the class entry of exactly the given name, or adds
** it, in a jar made by the JDK; every other entry keeps its bytes, the
** archive stays valid for `unzip -t`, and a jar that is missing, not a zip
** archive or cut short fails with the jar's location in the message and
** is left as it was.
*/
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core.h"
#include "install.h"
#include "test_install_support.h"

namespace {

class Jar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    arduino = tmp / "Arduino/";
    jar = arduino + "lib/pde.jar";
    make_dirs(arduino + "lib/");
    ASSERT_EQ(run_command("cp " + shell_quote(FIXTURE_JAR) + " " + shell_quote(jar)), 0);
    ASSERT_TRUE(detect_fixture_release(arduino, "1.0-rc2"));
    bool ok = false;
    stock = jar_entries(jar, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(stock.count("processing/app/Base.class"));
    base = payload_index("1.0-rc2/WINDOWS/processing/app/Base.class");
    editor45 = payload_index("1.0-rc2/WINDOWS/processing/app/Editor$45.class");
    ASSERT_GE(base, 0);
    ASSERT_GE(editor45, 0);
    set_error("%s", "stale message");
  }
  std::map<std::string, std::string> entries() {
    bool ok = false;
    std::map<std::string, std::string> e = jar_entries(jar, &ok);
    EXPECT_TRUE(ok) << "the jar does not open";
    EXPECT_TRUE(unzip_test_ok(jar)) << "unzip -t finds errors";
    return e;
  }

  TempDir tmp;
  std::string arduino, jar;
  std::map<std::string, std::string> stock;
  int base = -1, editor45 = -1;
};

TEST_F(Jar, ReplacesAnEntryTheJarHas) {
  ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0) << last_error_text;
  std::map<std::string, std::string> want = stock;
  want["processing/app/Base.class"] = payload_bytes(base);
  EXPECT_EQ(entries(), want);
  EXPECT_EQ(jar_names(jar).size(), stock.size());
}

TEST_F(Jar, AddsAnEntryTheJarLacks) {
  ASSERT_FALSE(stock.count("processing/app/Editor$45.class"));
  ASSERT_EQ(patch_jar(arduino.c_str(), editor45, "processing/app/Editor$45.class"), 0);
  std::map<std::string, std::string> want = stock;
  want["processing/app/Editor$45.class"] = payload_bytes(editor45);
  EXPECT_EQ(entries(), want);
  std::string listing;
  ASSERT_EQ(run_command("unzip -l " + shell_quote(jar), &listing), 0);
  EXPECT_NE(listing.find("processing/app/Editor$45.class"), std::string::npos);
}

TEST_F(Jar, NameDifferingOnlyInCaseIsAddedAsNew) {
  ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/BASE.class"), 0);
  std::map<std::string, std::string> want = stock;
  want["processing/app/BASE.class"] = payload_bytes(base);
  EXPECT_EQ(entries(), want);
}

TEST_F(Jar, InstallingTwiceLeavesOneEntryPerName) {
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), 0);
    ASSERT_EQ(patch_jar(arduino.c_str(), editor45, "processing/app/Editor$45.class"), 0);
  }
  std::vector<std::string> names = jar_names(jar);
  std::vector<std::string> unique = names;
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(names.size(), unique.size());
  EXPECT_EQ(names.size(), stock.size() + 1);
  std::map<std::string, std::string> got = entries();
  EXPECT_EQ(got["processing/app/Base.class"], payload_bytes(base));
  EXPECT_EQ(got["processing/app/Editor$45.class"], payload_bytes(editor45));
  EXPECT_EQ(got["META-INF/MANIFEST.MF"], stock["META-INF/MANIFEST.MF"]);
}

TEST_F(Jar, PatchedJarStillRunsInTheJdk) {
  ASSERT_EQ(patch_jar(arduino.c_str(), editor45, "processing/app/Editor$45.class"), 0);
  std::string out;
  EXPECT_EQ(run_command("java -cp " + shell_quote(jar) + " processing.app.Base", &out), 0) << out;
  EXPECT_EQ(out, "open fixture\n");
}

/* Each broken jar fails before anything is written and stays as it was. */
TEST_F(Jar, BrokenJarsFailAndStayAsTheyWere) {
  std::string jdk_jar = read_file(jar);
  struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"not a zip archive", "this is a text file, not a jar\n"},
      {"cut in half", jdk_jar.substr(0, jdk_jar.size() / 2)},
      {"empty", ""},
  };
  for (const auto &c : cases) {
    write_file(jar, c.bytes);
    set_error("%s", "stale message");
    EXPECT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), -1) << c.what;
    EXPECT_STREQ(last_error_text, "Unable to open file \"lib/pde.jar\".") << c.what;
    EXPECT_EQ(read_file(jar), c.bytes) << c.what;
    EXPECT_EQ(tree_list(arduino + "lib/"), std::vector<std::string>{"pde.jar"}) << c.what;
  }
}

TEST_F(Jar, MissingJarFailsAndIsNotCreated) {
  ASSERT_EQ(remove(jar.c_str()), 0);
  EXPECT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text, "Unable to open file \"lib/pde.jar\".");
  EXPECT_EQ(tree_list(arduino + "lib/"), std::vector<std::string>{});
}

TEST_F(Jar, FolderInPlaceOfTheJarFails) {
  ASSERT_EQ(remove(jar.c_str()), 0);
  make_dirs(jar + "/processing/");
  EXPECT_EQ(patch_jar(arduino.c_str(), base, "processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text, "Unable to open file \"lib/pde.jar\".");
  EXPECT_TRUE(is_dir(jar + "/processing/"));
}

TEST_F(Jar, JarPathLongerThan259CharactersIsRefused) {
  std::string deep = tmp.path;
  while (deep.size() < 250) deep += "deep-folder/";
  make_dirs(deep + "lib/");
  ASSERT_EQ(run_command("cp " + shell_quote(FIXTURE_JAR) + " " + shell_quote(deep + "lib/")), 0);
  ASSERT_TRUE(detect_fixture_release(deep, "1.0-rc2"));
  EXPECT_EQ(patch_jar(deep.c_str(), base, "processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text,
               "Unable to open file \"lib/pde.jar\": the path is longer than 259 characters.");
}

TEST_F(Jar, IndexOutsideTheTableIsRefused) {
  EXPECT_EQ(patch_jar(arduino.c_str(), PAYLOAD_COUNT, "processing/app/Base.class"), -1);
  EXPECT_EQ(std::string(last_error_text),
            "Unable to patch \"processing/app/Base.class\": there is no payload entry " +
                std::to_string(PAYLOAD_COUNT) + ".");
  EXPECT_EQ(entries(), stock);
}

}  // namespace
