/*
** The install dispatcher sends each payload entry, by its name alone, to
** the writer, the board list merge or the jar patcher, removes obsolete
** core files, or skips the entry; it keeps antivirus_hint for the kinds
** anti-virus programs block, and fails with a message of its own where no
** executor speaks (an index outside the table, a core file without a
** folder, a location the release does not define).
*/
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "core.h"
#include "detect.h"
#include "install_int.h"
#include "test_install_support.h"
#include "test_support.h"

namespace {

/* A fixture Arduino folder with the IDE's jar, recognised as a release. */
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    arduino = tmp / "Arduino/";
    make_dirs(arduino + "lib/");
    ASSERT_TRUE(copy_fixture_jar(jar()));
    selected_libraries.clear();
    library_questions.clear();
    detect("1.0-rc2");
  }
  void TearDown() override { discard_jar_changes(); }
  void detect(const char *version) { ASSERT_TRUE(detect_fixture_release(arduino, version)); }
  std::string jar() const { return arduino + "lib/pde.jar"; }
  int index(const std::string &name) {
    int i = payload_index(name);
    EXPECT_GE(i, 0) << name;
    return i;
  }
  int install(const std::string &name) { return install_entry(arduino.c_str(), index(name)); }
  /* Installs name and expects it to write nothing at all. */
  void expect_skipped(const std::string &name) {
    std::map<std::string, std::string> before = tree_files(arduino);
    std::vector<std::string> listed = tree_list(arduino);
    set_error("%s", "stale message");
    EXPECT_EQ(install(name), 0) << name;
    EXPECT_EQ(tree_list(arduino), listed) << name;
    EXPECT_EQ(tree_files(arduino), before) << name;
    EXPECT_STREQ(last_error_text, "stale message") << name;
  }
  /* Installs name and expects exactly dest (and its missing folders). */
  void expect_written(const std::string &name, const std::string &dest) {
    std::vector<std::string> before = tree_list(arduino);
    std::string jar_before = read_file(jar());
    EXPECT_EQ(install(name), 0) << name << ": " << last_error_text;
    std::vector<std::string> want;
    for (size_t i = dest.find('/'); i != std::string::npos; i = dest.find('/', i + 1))
      if (std::find(before.begin(), before.end(), dest.substr(0, i + 1)) == before.end())
        want.push_back(dest.substr(0, i + 1));
    want.push_back(dest);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(added_entries(before, tree_list(arduino)), want) << name;
    EXPECT_EQ(read_file(arduino + dest), payload_bytes(index(name))) << name;
    EXPECT_EQ(read_file(jar()), jar_before) << name;
  }
  /* Installs a class and expects only the jar to change, in that entry,
  ** once the pending rewrite is written. */
  void expect_patched(const std::string &name, const std::string &entry) {
    bool ok = false;
    std::map<std::string, std::string> old_entries = jar_entries(jar(), &ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> listed = tree_list(arduino);
    std::string jar_before = read_file(jar());
    EXPECT_EQ(install(name), 0) << name << ": " << last_error_text;
    EXPECT_EQ(read_file(jar()), jar_before) << name << ": written before the run's last class";
    EXPECT_EQ(write_jar_changes(), 0) << last_error_text;
    EXPECT_EQ(tree_list(arduino), listed) << name;
    std::map<std::string, std::string> entries = jar_entries(jar(), &ok);
    ASSERT_TRUE(ok);
    old_entries[entry] = payload_bytes(index(name));
    EXPECT_EQ(entries, old_entries) << name;
    EXPECT_TRUE(unzip_test_ok(jar()));
  }

  TempDir tmp;
  std::string arduino;
};

enum Outcome { SKIPPED, WRITTEN, PATCHED };

struct Example {
  const char *name;
  Outcome outcome;
  const char *where; /* file below the folder, or entry inside the jar */
  int hint;
};

/* The dispatcher's rules with release 1.0-rc2 and the payload's
** locations, one fresh folder per name; Tlc5940 is ticked. */
const Example kExamples[] = {
    {"tolvex.exe", WRITTEN, "hardware/tools/avr/bin/tolvex.exe", 1},
    {"tolvex_main.png", SKIPPED, nullptr, 0},
    {"cdc_acm_class.inf", SKIPPED, nullptr, 0},
    {"0022/Base.java", SKIPPED, nullptr, 0},
    {"1.0-rc2/Compiler.java", WRITTEN, "src/Compiler.java", 0},
    {"1.0-rc2/keywords.txt", WRITTEN, "lib/keywords.txt", 0},
    {"1.0-rc2/boards.txt", WRITTEN, "hardware/tolvex/boards.txt", 0},
    {"1.0-rc2/WINDOWS/processing/app/Base.class", PATCHED, "processing/app/Base.class", 1},
    {"1.0-rc2/WINDOWS/locations.txt", SKIPPED, nullptr, 0},
    {"cores/tolvex/HardwareSerial.cpp", WRITTEN, "hardware/tolvex/cores/tolvex/HardwareSerial.cpp", 0},
    {"1.0-rc2/libraries/Bounce/Bounce.cpp", WRITTEN, "libraries/Bounce/Bounce.cpp", 0},
    {"1.0-rc2/examples/1.Basics/Blink/Blink.pde", WRITTEN, "examples/1.Basics/Blink/Blink.pde", 0},
    {"examples/Tolvex/Tutorial1/Blink/Blink.pde", WRITTEN, "examples/Tolvex/Tutorial1/Blink/Blink.pde", 0},
    {"libraries/Tlc5940/examples/BasicAnimations/AnimationCreator.java", WRITTEN,
     "libraries/Tlc5940/examples/BasicAnimations/AnimationCreator.java", 0},
    {"libraries/Tlc5940.txt", SKIPPED, nullptr, 0},
    {"final.png", SKIPPED, nullptr, 0},
    /* tool names are prefixes; a page image is not a tool */
    {"tolvex.app/Contents/Info.plist", WRITTEN, "hardware/tools/avr/bin/tolvex.app/Contents/Info.plist", 1},
    {"tolvex_rebooter.exe", WRITTEN, "hardware/tools/avr/bin/tolvex_rebooter.exe", 1},
    {"tolvex", WRITTEN, "hardware/tools/avr/bin/tolvex", 1},
    {"mkboardfs.exe", WRITTEN, "hardware/tools/avr/bin/mkboardfs.exe", 1},
    {"tolvex_icon.png", SKIPPED, nullptr, 0},
    /* a release source goes to src/ even from a subfolder */
    {"1.0-rc2/libraries/X/Y.java", WRITTEN, "src/libraries/X/Y.java", 0},
    {"1.0-rc2/WINDOWS/processing/app/Editor$45.class", PATCHED, "processing/app/Editor$45.class", 1},
    {"1.0-rc2/WINDOWS/processing/app/debug/Compiler.class", PATCHED,
     "processing/app/debug/Compiler.class", 1},
    {"1.0-rc2/WINDOWS/META-INF/MANIFEST.MF", SKIPPED, nullptr, 0},
    {"1.0-rc2/WINDOWS/directory_criteria.txt", SKIPPED, nullptr, 0},
    {"1.0-rc2/WINDOWS/Contents/Info.plist", SKIPPED, nullptr, 1},
    {"cores/usb_hid/sub/deep.h", WRITTEN, "hardware/tolvex/cores/usb_hid/sub/deep.h", 0},
    {"cores/tolvex/marker_crlf.c", WRITTEN, "hardware/tolvex/cores/tolvex/marker_crlf.c", 0},
    {"cores/tolvex/same28.c", WRITTEN, "hardware/tolvex/cores/tolvex/same28.c", 0},
    {"libraries/Tlc5940/Tlc5940/keywords.txt", WRITTEN, "libraries/Tlc5940/Tlc5940/keywords.txt", 0},
    {"libraries/Tlc5940.png", SKIPPED, nullptr, 0},
    {"libraries/Metro/Metro.h", SKIPPED, nullptr, 0},
    {"1.0-rc1/keywords.txt", SKIPPED, nullptr, 0},
    {"9.9/WINDOWS/processing/app/Base.class", SKIPPED, nullptr, 0},
};

TEST_F(Dispatch, ExamplesGoWhereTheirRuleSays) {
  for (const Example &e : kExamples) {
    SCOPED_TRACE(e.name);
    TempDir fresh;
    arduino = fresh / "Arduino/";
    make_dirs(arduino + "lib/");
    ASSERT_TRUE(copy_fixture_jar(jar()));
    detect("1.0-rc2");
    selected_libraries = {"Tlc5940"};
    if (e.outcome == SKIPPED) expect_skipped(e.name);
    if (e.outcome == WRITTEN) expect_written(e.name, e.where);
    if (e.outcome == PATCHED) expect_patched(e.name, e.where);
    EXPECT_EQ(antivirus_hint, e.hint);
  }
}

TEST_F(Dispatch, UntickedLibraryIsSkippedAfterAskingForIt) {
  selected_libraries = {"DmxSimple"};
  expect_skipped("libraries/Tlc5940/examples/BasicAnimations/AnimationCreator.java");
  expect_skipped("libraries/Tlc5940/Tlc5940.h");
  EXPECT_EQ(library_questions, (std::vector<std::string>{"Tlc5940", "Tlc5940"}));
  /* Pictures and descriptions never reach the library page. */
  expect_skipped("libraries/Tlc5940.txt");
  expect_skipped("libraries/DmxSimple.txt");
  EXPECT_EQ(library_questions.size(), 2u);
  expect_written("libraries/DmxSimple/examples/FadeUp/FadeUp.pde",
                 "libraries/DmxSimple/examples/FadeUp/FadeUp.pde");
  EXPECT_EQ(library_questions.back(), "DmxSimple");
}

TEST_F(Dispatch, EmptyLibraryFileIsInstalledEmpty) {
  selected_libraries = {"Metro"};
  expect_written("libraries/Metro/version 2.3", "libraries/Metro/version 2.3");
  EXPECT_EQ(read_file(arduino + "libraries/Metro/version 2.3"), "");
}

TEST_F(Dispatch, OtherReleasesWriteNothing) {
  detect("1.0-rc1");
  selected_libraries = {"Tlc5940", "DmxSimple", "Metro"};
  int seen = 0;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string name = payload_name[i];
    if (name.rfind("0022/", 0) && name.rfind("1.0-rc2/", 0) && name.rfind("9.9/", 0)) continue;
    expect_skipped(name);
    seen++;
  }
  EXPECT_GT(seen, 30);
}

TEST_F(Dispatch, ObsoleteCoreFileIsRemovedWhenPresent) {
  std::string old_file = arduino + "hardware/tolvex/cores/tolvex/obsolete_old.c";
  write_file(old_file, "an old core file");
  std::vector<std::string> before = tree_list(arduino);
  EXPECT_EQ(install("cores/tolvex/obsolete_old.c"), 0);
  EXPECT_FALSE(exists(old_file));
  EXPECT_EQ(added_entries(tree_list(arduino), before),
            std::vector<std::string>{"hardware/tolvex/cores/tolvex/obsolete_old.c"});
  /* Absent: nothing to do, nothing created. */
  expect_skipped("cores/tolvex/obsolete_old.c");
  expect_skipped("cores/tolvex/obsolete_x.c");
}

/* An obsolete core file that is a link goes as a link: what it points to,
** outside the Arduino folder, stays. */
TEST_F(Dispatch, ObsoleteCoreFileThatIsALinkRemovesTheLinkOnly) {
  std::string outside = tmp / "outside.c", link = arduino + "hardware/tolvex/cores/tolvex/obsolete_old.c";
  write_file(outside, "not the installer's");
  make_dirs(arduino + "hardware/tolvex/cores/tolvex/");
  MAKE_LINK_OR_SKIP(outside, link, false);
  EXPECT_EQ(install("cores/tolvex/obsolete_old.c"), 0) << last_error_text;
  EXPECT_FALSE(exists(link));
  EXPECT_EQ(read_file(outside), "not the installer's");
}

TEST_F(Dispatch, MarkerIsComparedOnItsFirst27BytesOnly) {
  std::string old_file = arduino + "hardware/tolvex/cores/tolvex/obsolete_x.c";
  write_file(old_file, "an old core file");
  EXPECT_EQ(install("cores/tolvex/obsolete_x.c"), 0);
  EXPECT_FALSE(exists(old_file));
}

TEST_F(Dispatch, ObsoleteCoreFileThatCannotBeDeletedFails) {
  std::string in_the_way = arduino + "hardware/tolvex/cores/tolvex/obsolete_old.c/";
  make_dirs(in_the_way + "inner/");
  set_error("%s", "stale message");
  EXPECT_EQ(install("cores/tolvex/obsolete_old.c"), -1);
  EXPECT_STREQ(last_error_text, "Unable to delete \"hardware/tolvex/cores/tolvex/obsolete_old.c\".");
  EXPECT_TRUE(is_dir(in_the_way + "inner/"));
}

TEST_F(Dispatch, CoreFileWithoutFolderFailsWithAMessage) {
  std::vector<std::string> before = tree_list(arduino);
  set_error("%s", "stale message");
  EXPECT_EQ(install("cores/loose.c"), -1);
  EXPECT_STREQ(last_error_text,
               "Unable to install \"cores/loose.c\": a core file must lie in a core folder.");
  EXPECT_EQ(tree_list(arduino), before);
}

TEST_F(Dispatch, IndexOutsideTheTableFailsWithAMessage) {
  for (int i : {-1, PAYLOAD_COUNT, PAYLOAD_COUNT + 100}) {
    antivirus_hint = 1;
    set_error("%s", "stale message");
    EXPECT_EQ(install_entry(arduino.c_str(), i), -1);
    EXPECT_EQ(std::string(last_error_text),
              "Unable to install payload entry " + std::to_string(i) + ": the payload has " +
                  std::to_string(PAYLOAD_COUNT) + " entries.");
    EXPECT_EQ(antivirus_hint, 0);
  }
  EXPECT_EQ(install_entry(arduino.c_str(), PAYLOAD_COUNT - 1), 0) << last_error_text;
}

/* antivirus_hint after every entry of the table describes that entry
** alone, whatever the outcome. */
TEST_F(Dispatch, AntivirusHintMarksToolsClassesAndInfoPlist) {
  selected_libraries = {"Tlc5940", "DmxSimple", "Metro"};
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string name = payload_name[i];
    bool tool = name.find('/') == std::string::npos
                    ? (name.rfind("tolvex", 0) == 0 && name.find(".png") == std::string::npos) ||
                          name.rfind("mkboardfs", 0) == 0
                    : name.rfind("tolvex.app/", 0) == 0;
    bool windows = name.rfind("1.0-rc2/WINDOWS/", 0) == 0 &&
                   (ends_with(name.c_str(), ".class") || ends_with(name.c_str(), "/Info.plist"));
    antivirus_hint = 1 - (tool || windows);
    install_entry(arduino.c_str(), i);
    EXPECT_EQ(antivirus_hint, (tool || windows) ? 1 : 0) << name;
  }
}

TEST_F(Dispatch, AntivirusHintStaysAfterAFailure) {
  write_file(arduino + "hardware", "a file where a folder belongs");
  EXPECT_EQ(install("tolvex.exe"), -1);
  EXPECT_EQ(antivirus_hint, 1);
  ASSERT_EQ(remove(jar().c_str()), 0);
  EXPECT_EQ(install("1.0-rc2/WINDOWS/processing/app/Base.class"), -1);
  EXPECT_STREQ(last_error_text, "Unable to open file \"lib/pde.jar\".");
  EXPECT_EQ(antivirus_hint, 1);
  EXPECT_EQ(install("1.0-rc2/Compiler.java"), 0);
  EXPECT_EQ(antivirus_hint, 0);
}

/* ---- the release's classes in one jar rewrite ------------------------- */

class DispatchRun : public Dispatch {
 protected:
  void SetUp() override {
    Dispatch::SetUp();
    bool ok = false;
    stock = jar_entries(jar(), &ok);
    ASSERT_TRUE(ok);
    for (int i = 0; i < PAYLOAD_COUNT; i++) {
      const char *rest = skip_prefix(payload_name[i], "1.0-rc2/WINDOWS/");
      if (!rest || !ends_with(rest, ".class")) continue;
      if (first < 0) first = i;
      last = i;
      patched[rest] = payload_bytes(i);
    }
    ASSERT_EQ(patched.size(), 3u);
    for (const auto &c : stock)
      if (!patched.count(c.first)) patched[c.first] = c.second;
  }
  /* Entries from .. to, in order; the jar on disk stays as it was. */
  void install_keeping_the_jar(int from, int to) {
    std::string before = read_file(jar());
    for (int i = from; i <= to; i++) {
      ASSERT_EQ(install_entry(arduino.c_str(), i), 0) << payload_name[i] << ": " << last_error_text;
      ASSERT_EQ(read_file(jar()), before) << "the jar changed at " << payload_name[i];
    }
  }
  std::map<std::string, std::string> entries() {
    bool ok = false;
    std::map<std::string, std::string> e = jar_entries(jar(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(unzip_test_ok(jar()));
    return e;
  }

  std::map<std::string, std::string> stock, patched;
  int first = -1, last = -1;
};

TEST_F(DispatchRun, ClassesReachTheJarTogetherAtTheEntryAfterTheLast) {
  install_keeping_the_jar(0, last);
  int pending_last = -1;
  ASSERT_NE(jar_changes_pending(&pending_last), nullptr);
  EXPECT_EQ(pending_last, last);
  EXPECT_EQ(install_entry(arduino.c_str(), last + 1), 0) << last_error_text;
  EXPECT_EQ(jar_changes_pending(nullptr), nullptr);
  EXPECT_EQ(antivirus_hint, 0);
  EXPECT_EQ(entries(), patched);
  EXPECT_EQ(jar_names(jar()).size(), patched.size());
}

/* The entry after the last class fails on its own, and the jar has been
** written before it. */
TEST_F(DispatchRun, TheJarIsWrittenBeforeTheNextEntryIsInstalled) {
  selected_libraries = {"Tlc5940"};
  int next_write = index("1.0-rc2/libraries/Bounce/Bounce.cpp");
  ASSERT_GT(next_write, last);
  install_keeping_the_jar(0, last);
  write_file(arduino + "libraries", "a file where the libraries go");
  EXPECT_EQ(install_entry(arduino.c_str(), next_write), -1);
  EXPECT_EQ(std::string(last_error_text),
            "Unable to create directory \"" + arduino + "libraries/\".");
  EXPECT_EQ(entries(), patched);
}

/* A call for an entry at or before the last class put in starts a new
** run: the earlier run's classes are dropped unwritten. */
TEST_F(DispatchRun, ANewRunDropsTheUnwrittenClasses) {
  std::string before = read_file(jar());
  install_keeping_the_jar(first, last - 1);
  install_keeping_the_jar(first - 1, first - 1);
  EXPECT_EQ(jar_changes_pending(nullptr), nullptr);
  EXPECT_EQ(install_entry(arduino.c_str(), last + 1), 0);
  EXPECT_EQ(read_file(jar()), before);
  /* and a whole run after it patches the jar as usual */
  install_keeping_the_jar(0, last);
  EXPECT_EQ(install_entry(arduino.c_str(), PAYLOAD_COUNT - 1), 0) << last_error_text;
  EXPECT_EQ(entries(), patched);
}

/* The new archive cannot be written (the jar's folder became a file):
** the run stops at the entry after the last class with the jar's message
** and the anti-virus advice, and the old jar is whole. */
TEST_F(DispatchRun, AJarThatCannotBeWrittenStopsTheRunAndStaysOld) {
  install_keeping_the_jar(0, last);
  std::string before = read_file(jar());
  ASSERT_EQ(rename((arduino + "lib").c_str(), (arduino + "lib-moved").c_str()), 0);
  write_file(arduino + "lib", "a file where the jar's folder was");
  set_error("%s", "stale message");
  EXPECT_EQ(install_entry(arduino.c_str(), last + 1), -1);
  EXPECT_STREQ(last_error_text, "Unable to write changes to \"lib/pde.jar\", replacing object "
                                "\"processing/app/debug/Compiler.class\".");
  EXPECT_EQ(antivirus_hint, 1);
  EXPECT_EQ(read_file(arduino + "lib-moved/pde.jar"), before);
  EXPECT_EQ(tree_list(arduino + "lib-moved/"), (std::vector<std::string>{"keywords.txt", "pde.jar"}));
  EXPECT_EQ(jar_changes_pending(nullptr), nullptr);
}

/* Release 9.9 defines no location: every entry that needs one fails with
** a message naming the key and writes, patches or deletes nothing. */
TEST_F(Dispatch, LocationThatDoesNotResolveFailsTheEntry) {
  detect("9.9");
  selected_libraries = {"Tlc5940"};
  write_file(arduino + "hardware/tolvex/cores/tolvex/obsolete_old.c", "old core file");
  struct {
    const char *name, *key;
  } cases[] = {
      {"tolvex.exe", "TOOL_SUBDIR"},
      {"9.9/keywords.txt", "KEYWORDS_SUBDIR"},
      {"9.9/boards.txt", "BOARDS_SUBDIR"},
      {"9.9/WINDOWS/processing/app/Base.class", "ARDUINO_JAR_FILE"},
      {"cores/tolvex/HardwareSerial.cpp", "CORES_SUBDIR"},
      {"cores/tolvex/obsolete_old.c", "CORES_SUBDIR"},
      {"9.9/libraries/Bounce/Bounce.cpp", "LIBRARY_SUBDIR"},
      {"9.9/examples/1.Basics/Blink/Blink.pde", "EXAMPLES_SUBDIR"},
      {"examples/Tolvex/Tutorial1/Blink/Blink.pde", "EXAMPLES_SUBDIR"},
      {"libraries/Tlc5940/Tlc5940.h", "LIBRARY_SUBDIR"},
  };
  for (const auto &c : cases) {
    std::map<std::string, std::string> before = tree_files(arduino);
    std::vector<std::string> listed = tree_list(arduino);
    set_error("%s", "stale message");
    EXPECT_EQ(install(c.name), -1) << c.name;
    EXPECT_EQ(std::string(last_error_text), std::string("Unable to find the install location ") +
                                                c.key + " in \"9.9/WINDOWS/locations.txt\".");
    EXPECT_EQ(tree_list(arduino), listed) << c.name;
    EXPECT_EQ(tree_files(arduino), before) << c.name;
  }
  /* IDE sources need no location. */
  expect_written("9.9/Compiler.java", "src/Compiler.java");
}

/* The longest path of a release is that of its longest entry with every
** optional library counted, ticked or not; the limit is PATH_SIZE - 1
** characters for the folder and that path together. No release, or a
** release whose locations do not resolve, has no answer. */
TEST_F(Dispatch, LongestPathCountsEveryLibraryAndNeedsTheLocations) {
  const std::string longest = "libraries/Tlc5940/examples/BasicAnimations/AnimationCreator.java";
  selected_libraries.clear();
  char path[PATH_SIZE];
  for (const char *version : {"0022", "1.0-rc1", "1.0-rc2"}) {
    SCOPED_TRACE(version);
    detect(version);
    strcpy(path, "stale");
    EXPECT_EQ(install_longest_path(path, sizeof path), (int)longest.size());
    EXPECT_EQ(std::string(path), longest);
    EXPECT_EQ(install_longest_path(nullptr, 0), (int)longest.size());
    char cut[11];
    EXPECT_EQ(install_longest_path(cut, sizeof cut), (int)longest.size());
    EXPECT_EQ(std::string(cut), longest.substr(0, 10));
    for (int over : {-40, -1, 0, 1, 7}) {
      std::string folder = std::string(PATH_SIZE - 1 - longest.size() + over - 1, 'a') + "/";
      EXPECT_EQ(install_path_overflow(folder.c_str()), over > 0 ? over : 0) << folder.size();
    }
  }
  detect("9.9");
  EXPECT_EQ(install_longest_path(path, sizeof path), -1);
  EXPECT_EQ(install_path_overflow(arduino.c_str()), -1);
  ASSERT_EQ(detect_version((tmp / "not-an-ide/").c_str()), 0);
  EXPECT_EQ(install_longest_path(path, sizeof path), -1);
  EXPECT_EQ(install_path_overflow(arduino.c_str()), -1);
}

}  // namespace
