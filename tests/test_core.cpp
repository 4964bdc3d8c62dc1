/*
** The shared helpers: message buffer, bounded copies, name tests and the
** folder walk.
*/
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core.h"
#include "test_support.h"

namespace {

// Sets the text and its length together, since they are separate globals that must agree. strcpy
// checks no size, so v must fit version_prefix.
void set_version(const char *v) {
  strcpy(version_prefix, v);
  version_prefix_len = (int)strlen(v);
}

TEST(Messages, LongMessageIsCutAt511) {
  std::string long_text(600, 'x');
  set_error("%s", long_text.c_str());
  // 600 characters go in and 511 stay; the ending NUL takes the 512th byte.
  EXPECT_EQ(strlen(get_error_text()), 511u);
  EXPECT_EQ(get_error_text(), last_error_text);
  EXPECT_EQ(std::string(last_error_text), std::string(511, 'x'));
}

TEST(Messages, PercentInArgumentIsNotInterpreted) {
  // The text goes in as an argument, not as the format. Read as a format, its %s and %n would use
  // arguments that were never passed.
  set_error("%s", "100% done %s %n");
  EXPECT_STREQ(last_error_text, "100% done %s %n");
}

TEST(AppendBounded, Cases) {
  char buf[260];
  // 259 characters and the NUL fill all 260 bytes, so there is no room to append even one.
  std::string full(259, 'a');
  strcpy(buf, full.c_str());
  append_bounded(buf, 260, "more");
  EXPECT_EQ(std::string(buf), full) << "a full buffer stays unchanged";

  std::string base(250, 'b');
  strcpy(buf, base.c_str());
  // 250 characters are there already and the NUL needs one byte of the 260, which leaves 9:
  // "012345678".
  append_bounded(buf, 260, "0123456789abcdefghij");
  EXPECT_EQ(std::string(buf), base + "012345678") << "room for 9 characters";

  strcpy(buf, "x");
  append_bounded(nullptr, 260, "y");
  append_bounded(buf, 260, nullptr);
  EXPECT_STREQ(buf, "x");
  // The size is signed; zero and negative sizes must both leave the text alone rather than turn
  // into a huge room.
  append_bounded(buf, 0, "y");
  append_bounded(buf, -5, "y");
  EXPECT_STREQ(buf, "x");
}

TEST(AppendBounded, NeverWritesPastSize) {
  char guard[12];
  memset(guard, '#', sizeof guard);
  guard[0] = '\0';
  // Size 8 takes 7 characters and the NUL at index 7, so guard[8] is the first byte that must keep
  // its '#'.
  append_bounded(guard, 8, "0123456789");
  EXPECT_STREQ(guard, "0123456");
  EXPECT_EQ(guard[8], '#');
}

TEST(CopyBounded, Cases) {
  char buf[8];
  // The '#' filling makes a stray write visible. With size 5 the text takes indexes 0 to 3 and the
  // NUL index 4.
  memset(buf, '#', sizeof buf);
  char *end = copy_bounded(buf, 5, "abcdefg");
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(end, buf + 4);
  EXPECT_EQ(*end, '\0');
  EXPECT_EQ(buf[5], '#');

  end = copy_bounded(buf, 5, "ab");
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(end, buf + 2);

  memset(buf, '#', sizeof buf);
  end = copy_bounded(buf, 1, "abc");
  EXPECT_EQ(end, buf);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], '#');

  memset(buf, '#', sizeof buf);
  // With size 0 not even a NUL is written, so buf is no C string after this call and only its
  // first byte is compared.
  end = copy_bounded(buf, 0, "abc");
  EXPECT_EQ(end, buf);
  EXPECT_EQ(buf[0], '#') << "size 0 writes nothing";

  // The returned position continues the text.
  end = copy_bounded(buf, sizeof buf, "C:/");
  // end is 3 bytes into buf, so 5 remain: "lib/" and the NUL fit and the "x" is cut.
  copy_bounded(end, sizeof buf - (size_t)(end - buf), "lib/x");
  EXPECT_STREQ(buf, "C:/lib/");
}

/* Texts are UTF-8: a cut to fit a buffer ends at the last whole
** character, never inside one (which would draw as a broken glyph). */
TEST(BoundedText, CutsEndOnAWholeUtf8Character) {
  const struct {
    const char *text;
    size_t size;       /* the buffer's bytes */
    const char *kept;  /* what copy_bounded and append_bounded keep */
  } cases[] = {
      {"Caf\xC3\xA9", 5, "Caf"},                        /* 2 bytes, 1 left */
      {"Caf\xC3\xA9", 6, "Caf\xC3\xA9"},                /* fits */
      {"\xE7\x94\xB0\xE4\xB8\xAD", 6, "\xE7\x94\xB0"},     /* 3 bytes, 2 left */
      {"\xE7\x94\xB0\xE4\xB8\xAD", 5, "\xE7\x94\xB0"},     /* 3 bytes, 1 left */
      {"\xE7\x94\xB0\xE4\xB8\xAD", 3, ""},                 /* the first cut */
      {"a\xF0\x9F\x98\x80", 5, "a"},                    /* 4 bytes, 3 left */
      {"a\xF0\x9F\x98\x80", 6, "a\xF0\x9F\x98\x80"},      /* fits */
      {"abc\xD0\x9F", 4, "abc"},                       /* cut before it: whole */
  };
  for (const auto &c : cases) {
    char buf[16];
    char *end = copy_bounded(buf, c.size, c.text);
    EXPECT_STREQ(buf, c.kept) << c.text << " in " << c.size;
    EXPECT_EQ(end, buf + strlen(buf));
    // Starting from an empty text gives append_bounded the same room as copy_bounded, so one
    // expected value serves both.
    buf[0] = '\0';
    append_bounded(buf, (int)c.size, c.text);
    EXPECT_STREQ(buf, c.kept) << c.text << " appended in " << c.size;
  }
  std::string cjk;
  for (int i = 0; i < 200; i++) cjk += "\xE7\x94\xB0";  /* 600 bytes */
  set_error("%s", cjk.c_str());
  // 170 characters of 3 bytes make 510. One more byte would fit, but it would be the first third
  // of the next character.
  EXPECT_EQ(std::string(last_error_text), cjk.substr(0, 510)) << "170 whole characters of 511 bytes";
}

struct PrefixCase {
  const char *text, *prefix, *rest;  // rest null: no match
};

TEST(SkipPrefix, Table) {
  const PrefixCase cases[] = {
      {"libraries/Foo/x.h", "libraries/", "Foo/x.h"},
      {"lib", "libraries/", nullptr},
      {"libraries/", "libraries/", ""},
      {"Libraries/Foo", "libraries/", nullptr},
      {"anything", "", "anything"},
      {"", "", ""},
  };
  for (const PrefixCase &c : cases) {
    const char *r = skip_prefix(c.text, c.prefix);
    // A null result (no match) differs from an empty one: "libraries/" matches its whole prefix
    // and leaves "".
    if (!c.rest) {
      EXPECT_EQ(r, nullptr) << c.text << " / " << c.prefix;
    } else {
      ASSERT_NE(r, nullptr) << c.text << " / " << c.prefix;
      EXPECT_STREQ(r, c.rest);
      // For "libraries/Foo/x.h" this is 17 - 7 = 10, the prefix's length: the result is a place in
      // the caller's text, not a copy.
      EXPECT_EQ(r, c.text + strlen(c.text) - strlen(c.rest)) << "points into text";
    }
  }
}

TEST(EndsWith, Table) {
  struct { const char *text, *suffix; bool want; } cases[] = {
      {"a.inf", ".inf", true},  {"inf", ".inf", false},
      {"C:/Users/x/Documents/", "/", true}, {"a.INF", ".inf", false},
      {"", "", true},           {"x", "", true},
      {"", "x", false},
  };
  for (auto &c : cases) EXPECT_EQ(ends_with(c.text, c.suffix), c.want) << c.text << " " << c.suffix;
}

TEST(EqualIgnoringCase, Table) {
  // n is the number of characters of a to compare, so a may go on after them, while b must be
  // exactly n long. '[' and '{' differ by the same bit as 'A' and 'a', which a fold by that bit
  // alone would confuse.
  struct Case { const char *a; size_t n; const char *b; bool want; };
  const Case cases[] = {
      {"USB\\Class_02", 12, "usb\\class_02", true},
      {"oem12.inf", 3, "OEM", true},
      {"oem12.inf", 3, "oe", false},     /* b shorter than n */
      {"oem12.inf", 2, "oem", false},    /* b longer than n */
      {"abc", 3, "abd", false},
      {"a[c", 3, "A{C", false},          /* only letters fold: '[' is not '{' */
      {"", 0, "", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(equal_ignoring_case(c.a, c.n, c.b), c.want) << c.a << " " << c.n << " " << c.b;
}

TEST(HasVersionPrefix, Table) {
  set_version("1.0-rc1");
  EXPECT_TRUE(has_version_prefix("1.0-rc1/keywords.txt"));
  // "1.0-rc1" is also the start of "1.0-rc10", and only the prefix's own characters are compared.
  EXPECT_TRUE(has_version_prefix("1.0-rc10/keywords.txt")) << "no separator check";
  EXPECT_FALSE(has_version_prefix("1.0-rc2/keywords.txt"));
  EXPECT_FALSE(has_version_prefix("1.0"));
  set_version("");
  // An empty prefix has no characters to compare, so any text matches.
  EXPECT_TRUE(has_version_prefix("anything"));
  EXPECT_STREQ(get_version_prefix(), "");
  EXPECT_EQ(get_version_prefix(), version_prefix);
}

TEST(ConcatShared, JoinsAndCuts) {
  const char *r = concat_shared("1.0-rc2", "/boards.txt");
  // The result is the shared buffer itself, so each result has to be checked before the next call
  // overwrites it.
  EXPECT_EQ(r, concat_buffer);
  EXPECT_STREQ(r, "1.0-rc2/boards.txt");

  std::string a(3000, 'a'), b(3000, 'b');
  r = concat_shared(a.c_str(), b.c_str());
  EXPECT_EQ(strlen(r), 4095u);
  // 4095 characters fit: all 3000 of the first text, then 1095 of the second.
  EXPECT_EQ(std::string(r), a + std::string(1095, 'b'));

  std::string huge(5000, 'h');
  r = concat_shared(huge.c_str(), "tail");
  EXPECT_EQ(std::string(r), std::string(4095, 'h'));
}

TEST(TrimToParent, Table) {
  // A separator at the very end is passed over, then the text is cut after the one before it:
  // "C:/a/b/" gives "C:/a/". With no earlier separator nothing remains. '/' and '\' count alike,
  // even mixed.
  struct { const char *in, *out; } cases[] = {
      {"C:/a/b/", "C:/a/"}, {"C:/a/b", "C:/a/"}, {"C:/", ""},
      {"C:\\a\\", "C:\\"},  {"a", ""},            {"", ""},
      {"/", ""},            {"/home/x/", "/home/"}, {"C:/a\\b/", "C:/a\\"},
  };
  for (auto &c : cases) {
    char buf[260];
    strcpy(buf, c.in);
    trim_to_parent(buf);
    EXPECT_STREQ(buf, c.out) << "from " << c.in;
  }
}

TEST(TrimToParent, WalksUpToTheDriveList) {
  char buf[260] = "C:/Users/x/Documents/";
  const char *expect[] = {"C:/Users/x/", "C:/Users/", "C:/", ""};
  for (const char *e : expect) {
    // Each step works on the previous result in the same buffer, so a wrong cut would carry on
    // into the later ones.
    trim_to_parent(buf);
    EXPECT_STREQ(buf, e);
  }
}

class DirExists : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(support::write_file(file, "x")); }
  // Must stay declared before dir and file: members are initialised in declaration order, and both
  // are made from temp.
  support::TempFolder temp{"tolvex_core"};
  std::string dir = temp.path, file = temp / "plain.txt";
};

TEST_F(DirExists, Table) {
  EXPECT_FALSE(dir_exists(""));
  EXPECT_TRUE(dir_exists(dir.c_str()));
  EXPECT_TRUE(dir_exists((dir + "/").c_str()));
  EXPECT_FALSE(dir_exists(file.c_str()));
  // A slash at the end is accepted after a folder but must not make a plain file pass for one.
  EXPECT_FALSE(dir_exists((file + "/").c_str()));
  EXPECT_FALSE(dir_exists((dir + "/missing/").c_str()));
}

}  // namespace
