/*
** The confined writer creates the folders of a destination one level at a
** time and only below its base, writes the entry's bytes whole, refuses
** any destination that would leave the base or does not fit in 259
** characters, and names every failure by folder + rest. A link where the
** file goes is replaced by the file; linked folders on the way are used.
*/
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "core.h"
#include "install_int.h"
#include "test_install_support.h"
#include "test_support.h"

namespace {

// Each test gets its own temporary folder with an empty Arduino/ inside as the base, a known error
// text, and the index of one payload entry. write_payload_file takes the destination and the index
// separately, so most tests write that one entry under whatever name they need.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp also skips the test body, so no test runs without a temporary
    // folder to work in.
    ASSERT_FALSE(tmp.path.empty());
    base = tmp / "Arduino/";
    make_dirs(base);
    // A known text lets a test tell a message set by the call from one that was left alone.
    set_error("%s", "stale message");
    core = payload_index("cores/tolvex/HardwareSerial.cpp");
    ASSERT_GE(core, 0);
  }
  std::string error() const { return last_error_text; }

  // The base lies one level below this folder, so listing tmp.path also shows anything created
  // beside the base.
  TempDir tmp;
  std::string base;
  int core = -1;
};

TEST_F(Writer, CreatesEveryLevelThenTheFileAndRewritesOnTheSecondCall) {
  ASSERT_EQ(write_payload_file(base.c_str(), "hardware/tolvex/cores/tolvex/", "main.cpp", core), 0);
  for (const char *level : {"hardware/", "hardware/tolvex/", "hardware/tolvex/cores/",
                            "hardware/tolvex/cores/tolvex/"})
    EXPECT_TRUE(is_dir(base + level)) << level;
  EXPECT_EQ(read_file(base + "hardware/tolvex/cores/tolvex/main.cpp"), payload_bytes(core));
  // Four folders and the file make five, so nothing else, such as a temporary file, is left
  // behind.
  EXPECT_EQ(tree_list(base).size(), 5u);

  /* A longer file in the way is replaced, not appended to. */
  write_file(base + "hardware/tolvex/cores/tolvex/main.cpp", std::string(5000, 'x'));
  std::vector<std::string> before = tree_list(base);
  ASSERT_EQ(write_payload_file(base.c_str(), "hardware/tolvex/cores/tolvex/", "main.cpp", core), 0);
  EXPECT_EQ(tree_list(base), before);
  EXPECT_EQ(read_file(base + "hardware/tolvex/cores/tolvex/main.cpp"), payload_bytes(core));
}

/* A link standing where the file goes (to a file or a folder outside the
** base, or to nothing) is replaced by the file; what it pointed to stays
** as it was and nothing is created outside. */
TEST_F(Writer, ALinkWhereTheFileGoesIsReplacedNotWrittenThrough) {
  struct Case {
    const char *what;
    int outside; /* 0 nothing, 1 a file, 2 a folder */
  } cases[] = {{"a link to an outside file", 1},
               {"a link to an outside folder", 2},
               {"a link to nothing", 0}};
  std::string dest = base + "hardware/tolvex/cores/tolvex/main.cpp";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string outside = tmp / "outside";
    // Each case starts without the remains of the one before. The last case needs this: its link
    // must lead to nothing, yet the second case made a folder there.
    ASSERT_TRUE(support::remove_tree(outside));
    ASSERT_TRUE(support::remove_tree(base + "hardware"));
    if (c.outside == 1) write_file(outside, "not the installer's");
    if (c.outside == 2) make_dirs(outside + "/");
    make_dirs(base + "hardware/tolvex/cores/tolvex/");
    MAKE_LINK_OR_SKIP(outside, dest, c.outside == 2);
    ASSERT_EQ(write_payload_file(base.c_str(), "hardware/tolvex/cores/tolvex/", "main.cpp", core), 0)
        << error();
    // Reading through a link would give the right bytes too, so the content alone does not prove
    // that the link was replaced.
    EXPECT_FALSE(is_link(dest));
    EXPECT_EQ(read_file(dest), payload_bytes(core));
    // Where the link leads to nothing, writing through it would create the outside file, and this
    // comparison would catch that.
    EXPECT_EQ(exists(outside), c.outside != 0);
    if (c.outside == 1) {
      EXPECT_EQ(read_file(outside), "not the installer's");
    }
    if (c.outside == 2) {
      EXPECT_EQ(tree_list(outside + "/"), std::vector<std::string>{});
    }
  }
}

/* Users keep libraries in linked folders: a folder on the way that is a
** link is followed. */
TEST_F(Writer, LinkedFoldersOnTheWayAreFollowed) {
  std::string elsewhere = tmp / "my-libraries/";
  make_dirs(elsewhere);
  MAKE_LINK_OR_SKIP(elsewhere, base + "libraries", true);
  int fade = payload_index("libraries/DmxSimple/examples/FadeUp/FadeUp.pde");
  ASSERT_GE(fade, 0);
  ASSERT_EQ(write_payload_file(base.c_str(), "libraries/", "DmxSimple/examples/FadeUp/FadeUp.pde",
                               fade), 0) << error();
  // The link must survive as a link, and the file must be found under the folder it leads to. A
  // real folder put in the link's place would fail both checks.
  EXPECT_TRUE(is_link(base + "libraries"));
  EXPECT_EQ(read_file(elsewhere + "DmxSimple/examples/FadeUp/FadeUp.pde"), payload_bytes(fade));
}

// Only libraries/ exists beforehand, so the three levels below it can come only from the slashes
// inside rest.
TEST_F(Writer, CreatesTheFoldersInsideRest) {
  int fade = payload_index("libraries/DmxSimple/examples/FadeUp/FadeUp.pde");
  ASSERT_GE(fade, 0);
  make_dirs(base + "libraries/");
  ASSERT_EQ(write_payload_file(base.c_str(), "libraries/", "DmxSimple/examples/FadeUp/FadeUp.pde",
                               fade), 0);
  std::vector<std::string> want = {"libraries/", "libraries/DmxSimple/",
                                   "libraries/DmxSimple/examples/",
                                   "libraries/DmxSimple/examples/FadeUp/",
                                   "libraries/DmxSimple/examples/FadeUp/FadeUp.pde"};
  EXPECT_EQ(tree_list(base), want);
  EXPECT_EQ(read_file(base + want.back()), payload_bytes(fade));
}

TEST_F(Writer, EmptyEntryBecomesAnEmptyFile) {
  int empty = payload_index("libraries/Metro/version 2.3");
  ASSERT_GE(empty, 0);
  ASSERT_EQ(payload_size[empty], 0u);
  // Old content is put there first, so a writer that skips entries of size 0 would be caught.
  write_file(base + "libraries/Metro/version 2.3", "old text");
  ASSERT_EQ(write_payload_file(base.c_str(), "libraries/", "Metro/version 2.3", empty), 0);
  // An empty string could also stand for a failed read, so ok has to confirm that the file was
  // really read.
  bool ok = false;
  EXPECT_EQ(read_file(base + "libraries/Metro/version 2.3", &ok), "");
  EXPECT_TRUE(ok);
}

// With an empty folder and no slash in rest there is no level to create. The name on disk comes
// from rest alone and the bytes from the index: here core's bytes land under another name.
TEST_F(Writer, EmptyFolderAndPlainRestWriteStraightIntoBase) {
  ASSERT_EQ(write_payload_file(base.c_str(), "", "cdc_acm_class.inf", core), 0);
  EXPECT_EQ(tree_list(base), std::vector<std::string>{"cdc_acm_class.inf"});
  EXPECT_EQ(read_file(base + "cdc_acm_class.inf"), payload_bytes(core));
}

// The base itself is never created: a missing one is an error that names the base, not the folder
// wanted below it.
TEST_F(Writer, DeletedBaseIsReportedAndNothingIsCreated) {
  std::string gone = tmp / "gone/";
  EXPECT_EQ(write_payload_file(gone.c_str(), "libraries/", "Foo/Foo.h", core), -1);
  EXPECT_EQ(error(), "Directory \"" + gone + "\" does not exist!");
  EXPECT_EQ(tree_list(tmp.path), std::vector<std::string>{"Arduino/"});
}

// The base is compared character by character, even where the file system ignores case. The extra
// x/ keeps the target from existing there, because a folder that exists can be accepted without
// regard to the base.
TEST_F(Writer, PathDifferingFromBaseOnlyInCaseIsNotWithin) {
  std::string other = tmp / "arduino/x/";
  EXPECT_EQ(ensure_dir_within(other.c_str(), base.c_str()), -1);
  EXPECT_EQ(error(), "Trying to create directory \"" + other + "\", but not within \"" + base +
                         "\"");
  EXPECT_EQ(tree_list(tmp.path), std::vector<std::string>{"Arduino/"});
}

// The message names the level that could not be made, hardware/, not the whole hardware/tolvex/
// that was asked for. The file in the way is kept.
TEST_F(Writer, FileInPlaceOfANeededFolder) {
  write_file(base + "hardware", "a file, not a folder");
  EXPECT_EQ(write_payload_file(base.c_str(), "hardware/tolvex/", "boards.txt", core), -1);
  EXPECT_EQ(error(), "Unable to create directory \"" + base + "hardware/\".");
  EXPECT_EQ(read_file(base + "hardware"), "a file, not a folder");
  EXPECT_EQ(tree_list(base), std::vector<std::string>{"hardware"});
}

TEST_F(Writer, FileInPlaceOfAFolderInsideRest) {
  write_file(base + "libraries/Foo", "in the way");
  EXPECT_EQ(write_payload_file(base.c_str(), "libraries/", "Foo/Foo.h", core), -1);
  EXPECT_EQ(error(), "Unable to create directory \"" + base + "libraries/Foo/\".");
}

// Unlike a link, a real folder at the destination is not replaced. The message gives folder + rest
// without the base, while failures to create a folder give the full path.
TEST_F(Writer, FolderInPlaceOfTheFileIsNamedByFolderAndRest) {
  make_dirs(base + "libraries/Foo/Foo.h");
  EXPECT_EQ(write_payload_file(base.c_str(), "libraries/", "Foo/Foo.h", core), -1);
  EXPECT_EQ(error(), "Unable to write file \"libraries/Foo/Foo.h\".");
  EXPECT_TRUE(is_dir(base + "libraries/Foo/Foo.h"));
}

// Only components followed by a slash are created. For a/b that makes a/, and the call still fails
// because b is missing; once b exists, the same call succeeds.
TEST_F(Writer, PathWithoutTrailingSlashNeedsItsLastComponent) {
  std::string path = base + "a/b";
  EXPECT_EQ(ensure_dir_within(path.c_str(), base.c_str()), -1);
  EXPECT_EQ(error(), "Could not create directory \"" + path + "\"!");
  EXPECT_EQ(tree_list(base), std::vector<std::string>{"a/"});
  make_dirs(path);
  EXPECT_EQ(ensure_dir_within(path.c_str(), base.c_str()), 0);
}

// The base passed here is missing and does not contain the target, yet the call succeeds because
// the target already exists.
TEST_F(Writer, ExistingFolderNeedsNoBase) {
  /* Nothing is created, so nothing is asked of the base. */
  std::string gone = tmp / "gone/";
  EXPECT_EQ(ensure_dir_within(base.c_str(), gone.c_str()), 0);
  EXPECT_EQ(error(), "stale message");
}

/* Pieces that would leave the base, each refused before anything is made,
** even where the folder they lead to exists (the base's own parent). */
TEST_F(Writer, RefusesPiecesThatLeaveTheBase) {
  // The pieces are judged once joined: "C" and ":/escape.txt" look harmless apart but give
  // "C:/escape.txt". Dot components are refused without being resolved, so
  // "libraries/a/../../escape.txt" fails although it would end up inside the base.
  struct Case {
    const char *folder, *rest;
  } cases[] = {
      {"../", "escape.txt"},           {"", "../escape.txt"},
      {"libraries/", "a/../../escape.txt"}, {"libraries/../../", "escape.txt"},
      {"./", "escape.txt"},            {"libraries/./", "x.h"},
      {"", "a/./b.h"},                 {"..", ""},
      {"", ".."},                      {"/tmp/", "escape.txt"},
      {"", "/tmp/escape.txt"},         {"C:/Arduino/", "x.h"},
      {"", "c:escape.txt"},            {"C", ":/escape.txt"},
      {"libraries\\", "x.h"},          {"", "..\\escape.txt"},
      {"lib/", "a\\b.h"},
  };
  std::vector<std::string> outside = tree_list(tmp.path);
  for (const Case &c : cases) {
    set_error("%s", "stale message");
    EXPECT_EQ(write_payload_file(base.c_str(), c.folder, c.rest, core), -1)
        << c.folder << " + " << c.rest;
    std::string want = "Trying to create directory \"" + base + c.folder + c.rest +
                       "\", but not within \"" + base + "\"";
    EXPECT_EQ(error(), want);
    EXPECT_EQ(tree_list(tmp.path), outside) << c.folder << " + " << c.rest;
  }
  // This path is absolute, so the listing of the test's own folder would not show a file created
  // there.
  EXPECT_FALSE(exists("/tmp/escape.txt"));
}

// Here the whole path is passed in one string. That outside/ exists does not help: the part below
// the base is checked for its form first.
TEST_F(Writer, EnsureDirRefusesDotComponentsBelowBase) {
  make_dirs(tmp / "outside/");
  for (const char *tail : {"../outside/", "a/../../outside/", "./", "x\\y/", "C:/x/"}) {
    std::string path = base + tail;
    set_error("%s", "stale message");
    EXPECT_EQ(ensure_dir_within(path.c_str(), base.c_str()), -1) << tail;
    EXPECT_EQ(error(), "Trying to create directory \"" + path + "\", but not within \"" + base +
                           "\"");
  }
  EXPECT_EQ(tree_list(base), std::vector<std::string>{});
}

/* 259 characters is the longest destination; one more is refused with
** nothing created, never written under a shortened name. */
TEST_F(Writer, DestinationLongerThan259CharactersIsRefused) {
  // The 2 is the length of "d/". With a base of 40 characters, rest gets 217, and 40 + 2 + 217 =
  // 259.
  std::string rest259(259 - base.size() - 2, 'f');
  ASSERT_EQ(write_payload_file(base.c_str(), "d/", rest259.c_str(), core), 0);
  EXPECT_EQ(read_file(base + "d/" + rest259), payload_bytes(core));

  TempDir other;
  std::string base2 = other.path;
  std::string rest260(260 - base2.size() - 2, 'g');
  EXPECT_EQ(write_payload_file(base2.c_str(), "d/", rest260.c_str(), core), -1);
  EXPECT_EQ(error(), "Unable to write file \"d/" + rest260 +
                         "\": the path is longer than 259 characters.");
  // Not even d/ may be there, so the length has to be checked before the first folder is created.
  EXPECT_EQ(tree_list(base2), std::vector<std::string>{});
}

// The path comes to 301 characters: 300 for the base and the run of d's, plus the final slash.
TEST_F(Writer, OverlongFolderPathIsRefused) {
  std::string path = base + std::string(300 - base.size(), 'd') + "/";
  EXPECT_EQ(ensure_dir_within(path.c_str(), base.c_str()), -1);
  EXPECT_EQ(error(), "Unable to create directory \"" + path +
                         "\": the path is longer than 259 characters.");
  EXPECT_EQ(tree_list(base), std::vector<std::string>{});
}

// Valid indexes run from 0 to PAYLOAD_COUNT - 1, and these are the nearest values on either side.
// The index is checked before lib/ is created.
TEST_F(Writer, IndexOutsideTheTableIsRefused) {
  for (int index : {-1, PAYLOAD_COUNT}) {
    set_error("%s", "stale message");
    EXPECT_EQ(write_payload_file(base.c_str(), "lib/", "x.h", index), -1);
    EXPECT_EQ(error(), "Unable to write file \"lib/x.h\": there is no payload entry " +
                           std::to_string(index) + ".");
  }
  EXPECT_EQ(tree_list(base), std::vector<std::string>{});
}

/* A failure's message stays for the page to show: writes and folder
** creations that succeed after it never touch it. */
TEST_F(Writer, FailureTextSurvivesLaterSuccesses) {
  ASSERT_EQ(write_payload_file(base.c_str(), "lib/", "x.h", PAYLOAD_COUNT), -1);
  std::string failure = error();
  // Without this check, a call that set no message would let the final comparison pass on the
  // stale text.
  ASSERT_NE(failure, "stale message");
  EXPECT_EQ(write_payload_file(base.c_str(), "hardware/tolvex/cores/tolvex/", "main.cpp", core), 0);
  EXPECT_EQ(ensure_dir_within((base + "libraries/Servo/").c_str(), base.c_str()), 0);
  EXPECT_EQ(write_payload_file(base.c_str(), "", "plain.txt", core), 0);
  EXPECT_EQ(error(), failure);
}

TEST(RelativePath, PlainPathsPassOthersDoNot) {
  // Dots are fine as part of a longer name, as in "..a" or "a.". A component that begins with a
  // space, such as " .", passes too.
  for (const char *ok : {"", "libraries/", "a/b/c.h", "version 2.3", "Base$1.class", "..a/b..",
                         "a./.b", "1.0-rc2/", " ./x", "a/ /b"})
    EXPECT_TRUE(relative_path_ok(ok)) << ok;
  // A component that starts with a dot and holds only dots and spaces is refused, hence "..." and
  // ".. ". Windows drops trailing dots and spaces from names, so such a component may not mean
  // there what it spells.
  for (const char *bad : {"/", "/a", "C:", "z:/x", "a\\b", "\\", ".", "..", "./a", "a/.",
                          "a/../b", "a/./b", "../", "...", "a/.. /b", ". /x"})
    EXPECT_FALSE(relative_path_ok(bad)) << bad;
}

}  // namespace
