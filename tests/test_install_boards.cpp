/*
** The board list merge keeps every line of the user's boards.txt that is
** not the board family's, byte for byte, appends the payload's list, and
** puts the result in place in one step: on every failure the user's list
** stays whole and no temporary file is left. A link named like the
** temporary file, or standing for the list, is never written through.
*/
#include <gtest/gtest.h>

#include <string>

#include "core.h"
#include "install_int.h"
#include "test_install_support.h"
#include "test_support.h"

namespace {

class Boards : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    arduino = tmp / "Arduino/";
    make_dirs(arduino);
    ASSERT_TRUE(detect_fixture_release(arduino, "1.0-rc2"));
    entry = payload_index("1.0-rc2/boards.txt");
    ASSERT_GE(entry, 0);
    payload = payload_bytes(entry);
    list = arduino + "hardware/tolvex/boards.txt";
    set_error("%s", "stale message");
  }
  int merge() { return merge_boards_txt(arduino.c_str(), entry); }
  /* The list after merging into a list holding old. */
  std::string merged(const std::string &old) {
    write_file(list, old);
    EXPECT_EQ(merge(), 0) << last_error_text;
    EXPECT_EQ(tree_list(arduino + "hardware/tolvex/"), std::vector<std::string>{"boards.txt"});
    return read_file(list);
  }

  TempDir tmp;
  std::string arduino, list, payload;
  int entry = -1;
};

TEST_F(Boards, NoListWritesThePayloadAndItsFolders) {
  ASSERT_EQ(merge(), 0) << last_error_text;
  EXPECT_EQ(read_file(list), payload);
  EXPECT_EQ(tree_list(arduino + "hardware/"),
            (std::vector<std::string>{"tolvex/", "tolvex/boards.txt"}));
}

TEST_F(Boards, EmptyListBecomesThePayload) { EXPECT_EQ(merged(""), payload); }

struct MergeCase {
  const char *what, *old, *kept;
};

/* What stays of old; the payload follows. */
const MergeCase kMergeCases[] = {
    {"family lines and their comments go, others stay in order",
     "other=1\ntolvex2.name=X\n#tolvex3.name=Y\nTolvex4.name=Z\n", "other=1\nTolvex4.name=Z\n"},
    {"a blank before the family name keeps the line", " tolvex1.name=X\n", " tolvex1.name=X\n"},
    {"a bare family name without line end goes", "a=1\ntolvex", "a=1\n"},
    {"five letters with a line end stay", "tolve\n", "tolve\n"},
    {"#tolvex without line end goes", "a=1\r\n#tolvex", "a=1\r\n"},
    {"#tolve with line end stays", "#tolve\n", "#tolve\n"},
    {"each line keeps its own ending", "a\r\nb\nc\rd\r\n", "a\r\nb\nc\rd\r\n"},
    {"LF CR is two lines", "a\n\rtolvex1=x\n", "a\n\r"},
    {"empty lines stay", "\n\r\n\r\ntolvex1.x=1\n\n", "\n\r\n\r\n\n"},
    {"CR alone ends a family line", "tolvex1=a\rkeep=1\n", "keep=1\n"},
    {"nothing stays", "tolvex1.name=A\n#tolvex2.name=B\r\n", ""},
};

TEST_F(Boards, FamilyLinesAreReplacedOthersKeptByteForByte) {
  for (const MergeCase &c : kMergeCases)
    EXPECT_EQ(merged(c.old), c.kept + payload) << c.what;
}

/* A last kept line without line end gets one, in the file's own style,
** so that the payload's first line stays a line of its own. */
TEST_F(Boards, LastKeptLineWithoutLineEndIsEnded) {
  const MergeCase cases[] = {
      {"LF file", "x=1\ny=2", "x=1\ny=2\n"},
      {"CR LF file", "x=1\r\ny=2", "x=1\r\ny=2\r\n"},
      {"first line ends in a lone CR", "x=1\ry=2", "x=1\ry=2\n"},
      {"one line without end", "only", "only\n"},
      {"five letters without end", "tolve", "tolve\n"},
      {"dropped last line leaves an ended line", "x=1\ntolvex9.name=z", "x=1\n"},
      {"CR LF file whose last line is dropped", "x=1\r\ntolvex9.name=z", "x=1\r\n"},
  };
  for (const MergeCase &c : cases) EXPECT_EQ(merged(c.old), c.kept + payload) << c.what;
}

/* A list saved with a UTF-8 byte order mark: the family prefix is tested
** after the mark, and the mark stays at the start of the merged list, also
** when its own line goes or nothing else remains. Elsewhere the three bytes
** are ordinary text. */
#define BOM "\xEF\xBB\xBF"
TEST_F(Boards, ByteOrderMarkStaysFirstAndHidesNoFamilyLine) {
  const MergeCase cases[] = {
      {"first line is the family's", BOM "tolvex1.name=X\nother=1\n", BOM "other=1\n"},
      {"first line is a family comment", BOM "#tolvex1.name=X\r\nother=1\r\n",
       BOM "other=1\r\n"},
      {"first line stays", BOM "other=1\ntolvex2.name=Y\n", BOM "other=1\n"},
      {"only a family line", BOM "tolvex1.name=X\n", BOM},
      {"bare family name", BOM "tolvex", BOM},
      {"the mark alone", BOM, BOM},
      {"mark and an empty line", BOM "\r\n", BOM "\r\n"},
      {"last line without end", BOM "x=1\r\ny=2", BOM "x=1\r\ny=2\r\n"},
      {"blank after the mark keeps the line", BOM " tolvex1.name=X\n", BOM " tolvex1.name=X\n"},
      {"mark on a later line is text", "a=1\n" BOM "tolvex1.name=X\n", "a=1\n" BOM "tolvex1.name=X\n"},
      {"part of a mark is text", "\xEF\xBB" "tolvex1.name=X\n", "\xEF\xBB" "tolvex1.name=X\n"},
  };
  for (const MergeCase &c : cases) EXPECT_EQ(merged(c.old), c.kept + payload) << c.what;
}

/* A second and a third run leave the list byte for byte as one run
** does, whatever the user's list held: the payload's comment, blank and
** menu lines are not appended again, its family lines appear once. */
TEST_F(Boards, RunningAgainLeavesTheListAsOneRunDoes) {
  const char *const starts[] = {nullptr, "", "user.name=Mine\r\ntolvex1.name=Old\r\n",
                                "a=1\nb=2", BOM "x=1\n", "# Tolvex boards for Arduino 1.0-rc2\n"};
  for (const char *start : starts) {
    SCOPED_TRACE(start ? start : "(no list)");
    remove(list.c_str());
    if (start) write_file(list, start);
    ASSERT_EQ(merge(), 0) << last_error_text;
    std::string once = read_file(list);
    ASSERT_EQ(merge(), 0) << last_error_text;
    EXPECT_EQ(read_file(list), once);
    ASSERT_EQ(merge(), 0) << last_error_text;
    EXPECT_EQ(read_file(list), once);
    size_t first = once.find("tolvex1.name=");
    EXPECT_EQ(once.find("tolvex1.name=", first + 1), std::string::npos);
  }
}

TEST_F(Boards, LargeListIsMergedWhole) {
  std::string old, kept;
  for (int i = 0; i < 40000; i++) {
    std::string line = "board" + std::to_string(i) + ".name=B\r\n";
    old += line;
    kept += line;
    if (i % 7 == 0) old += "tolvex" + std::to_string(i) + ".name=T\r\n";
  }
  EXPECT_EQ(merged(old), kept + payload);
}

/* ---- links and leftovers ------------------------------------------- */

/* Whatever stands at the temporary name (an old temporary file, a link to a file
** outside the Arduino folder, a link to nothing) is removed and the list
** is written through a fresh file: the outside stays as it was. */
TEST_F(Boards, WhateverIsAtTheTemporaryNameIsNeverWrittenThrough) {
  const std::string old = "user.name=Mine\ntolvex1.name=Old\n";
  struct Case {
    const char *what;
    bool list_exists, outside_exists, is_link;
  } cases[] = {
      {"a link to an outside file, merging", true, true, true},
      {"a link to an outside file, no list yet", false, true, true},
      {"a link to nothing outside, merging", true, false, true},
      {"a link to nothing outside, no list yet", false, false, true},
      {"an old temporary file", true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir fresh;
    arduino = fresh / "Arduino/";
    list = arduino + "hardware/tolvex/boards.txt";
    make_dirs(arduino + "hardware/tolvex/");
    ASSERT_TRUE(detect_fixture_release(arduino, "1.0-rc2"));
    std::string outside = fresh / "outside.txt", temp = arduino + "hardware/tolvex/" TEMP_NAME;
    if (c.outside_exists) write_file(outside, "not the installer's\n");
    if (c.is_link) {
      MAKE_LINK_OR_NEXT_CASE(outside, temp, false, c.what);
    } else {
      write_file(temp, "left over from an interrupted run\n");
    }
    if (c.list_exists) write_file(list, old);
    ASSERT_EQ(merge(), 0) << last_error_text;
    EXPECT_EQ(read_file(list), c.list_exists ? "user.name=Mine\n" + payload : payload);
    EXPECT_EQ(tree_list(arduino + "hardware/tolvex/"), std::vector<std::string>{"boards.txt"});
    EXPECT_EQ(exists(outside), c.outside_exists);
    if (c.outside_exists) {
      EXPECT_EQ(read_file(outside), "not the installer's\n");
    }
  }
}

/* A list that is a link is read through it and replaced by a file of its
** own; the file it pointed to keeps its text. */
TEST_F(Boards, AListThatIsALinkIsReplacedNotWrittenThrough) {
  std::string outside = tmp / "shared-boards.txt";
  write_file(outside, "user.name=Shared\ntolvex1.name=Old\n");
  make_dirs(arduino + "hardware/tolvex/");
  MAKE_LINK_OR_SKIP(outside, list, false);
  ASSERT_EQ(merge(), 0) << last_error_text;
  EXPECT_FALSE(is_link(list));
  EXPECT_EQ(read_file(list), "user.name=Shared\n" + payload);
  EXPECT_EQ(read_file(outside), "user.name=Shared\ntolvex1.name=Old\n");
}

/* ---- failures leave the list whole and no temporary file ------------ */

class BoardsFault : public Boards {
 protected:
  void SetUp() override {
    Boards::SetUp();
    write_file(list, old);
  }
  void expect_whole(const std::string &message) {
    EXPECT_EQ(merge(), -1);
    EXPECT_EQ(std::string(last_error_text), message);
    EXPECT_EQ(read_file(list), old);
  }
  const std::string old = "user.name=Mine\ntolvex1.name=Old\n";
};

TEST_F(BoardsFault, TemporaryFileBlockedByAFolder) {
  make_dirs(arduino + "hardware/tolvex/" TEMP_NAME "/inner/");
  expect_whole("Unable to write \"hardware/tolvex/boards.txt\"" + system_reason_text(kFileExists));
  EXPECT_EQ(tree_list(arduino + "hardware/tolvex/"),
            (std::vector<std::string>{"boards.txt", TEMP_NAME "/", TEMP_NAME "/inner/"}));
}

TEST_F(BoardsFault, ListThatIsAFolderIsUnreadable) {
  ASSERT_EQ(remove(list.c_str()), 0);
  make_dirs(list + "/inner/");
  EXPECT_EQ(merge(), -1);
  EXPECT_STREQ(last_error_text, "Unable to read \"hardware/tolvex/boards.txt\".");
  EXPECT_EQ(tree_list(arduino + "hardware/tolvex/"),
            (std::vector<std::string>{"boards.txt/", "boards.txt/inner/"}));
}

TEST_F(BoardsFault, ListThatCannotBeQueriedIsUnreadable) {
  ASSERT_EQ(remove(list.c_str()), 0);
  MAKE_LINK_OR_SKIP("boards.txt", list, false); /* a loop: status fails */
  EXPECT_EQ(merge(), -1);
  EXPECT_STREQ(last_error_text, "Unable to read \"hardware/tolvex/boards.txt\": Access is denied.");
  EXPECT_EQ(tree_list(arduino + "hardware/tolvex/"), std::vector<std::string>{"boards.txt"});
}

TEST_F(BoardsFault, NewListBlockedByAFolderInPlaceOfTheTemporaryFile) {
  ASSERT_EQ(remove(list.c_str()), 0);
  make_dirs(arduino + "hardware/tolvex/" TEMP_NAME "/");
  EXPECT_EQ(merge(), -1);
  EXPECT_EQ(std::string(last_error_text),
            "Unable to write file \"hardware/tolvex/boards.txt\"" + system_reason_text(kFileExists));
  EXPECT_EQ(tree_list(arduino + "hardware/tolvex/"), std::vector<std::string>{TEMP_NAME "/"});
}

TEST_F(BoardsFault, NewListBlockedByAFileInPlaceOfItsFolder) {
  std::string hardware = arduino + "hardware";
  ASSERT_TRUE(support::remove_tree(hardware));
  write_file(hardware, "not a folder");
  EXPECT_EQ(merge(), -1);
  EXPECT_EQ(std::string(last_error_text), "Unable to create directory \"" + hardware + "/\".");
  EXPECT_EQ(read_file(hardware), "not a folder");
}

TEST_F(BoardsFault, ListPathLongerThan259CharactersIsRefused) {
  std::string deep = tmp.path;
  while (deep.size() < 240) deep += "deep-folder/";
  make_dirs(deep);
  ASSERT_TRUE(detect_fixture_release(deep, "1.0-rc2"));
  std::vector<std::string> before = tree_list(deep);
  EXPECT_EQ(merge_boards_txt(deep.c_str(), entry), -1);
  EXPECT_STREQ(last_error_text,
               "Unable to write \"hardware/tolvex/boards.txt\": the path is longer than 259 "
               "characters.");
  EXPECT_EQ(tree_list(deep), before);
}

TEST_F(BoardsFault, IndexOutsideTheTableIsRefused) {
  EXPECT_EQ(merge_boards_txt(arduino.c_str(), PAYLOAD_COUNT), -1);
  EXPECT_EQ(std::string(last_error_text),
            "Unable to merge boards.txt: there is no payload entry " +
                std::to_string(PAYLOAD_COUNT) + ".");
  EXPECT_EQ(read_file(list), old);
}

}  // namespace
