/*
** The Windows layer's UTF-8 <-> UTF-16 conversion: a table of texts in
** both directions (ASCII, two-, three- and four-byte sequences), the
** invalid forms refused with their message, and the buffer limits,
** where a text that fits in one form no longer fits in the other.
*/
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "utf16.h"

namespace {

struct TextCase {
  const char *what;
  const char *utf8;
  std::u16string utf16;
};

const TextCase texts[] = {
    {"empty", "", u""},
    {"ASCII path", "C:/users/Public/Documents/", u"C:/users/Public/Documents/"},
    {"two bytes (Latin)", "Jos\xC3\xA9/Caf\xC3\xA9", u"Jos\u00E9/Caf\u00E9"},
    {"two bytes (Cyrillic)", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B",
     u"\u041F\u0440\u043E\u0435\u043A\u0442\u044B"},
    {"three bytes (CJK)", "\xE7\x94\xB0\xE4\xB8\xAD", u"\u7530\u4E2D"},
    {"largest two- and three-byte values", "\xDF\xBF\xEF\xBF\xBF", u"\u07FF\uFFFF"},
    {"four bytes (a surrogate pair)", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
    {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
};

TEST(Utf16, ConvertsBothWays) {
  for (const TextCase &c : texts) {
    char16_t wide[64];
    ASSERT_EQ(utf8_to_utf16(c.utf8, wide, 64), UTF_OK) << c.what;
    EXPECT_EQ(std::u16string(wide), c.utf16) << c.what;

    char narrow[64];
    size_t needed = 99;
    ASSERT_EQ(utf16_to_utf8(c.utf16.data(), c.utf16.size(), narrow, sizeof narrow, &needed),
              UTF_OK)
        << c.what;
    EXPECT_STREQ(narrow, c.utf8) << c.what;
    EXPECT_EQ(needed, strlen(c.utf8)) << c.what;
    EXPECT_EQ(utf16_length(c.utf16.c_str()), c.utf16.size()) << c.what;
  }
}

TEST(Utf16, RefusesInvalidUtf8WithAMessage) {
  const struct {
    const char *what;
    const char *bytes;
  } invalid[] = {
      {"a lone continuation byte", "a\x80"},
      {"a cut two-byte sequence at the end", "Caf\xC3"},
      {"a cut three-byte sequence before ASCII", "\xE7\x94/x"},
      {"overlong '/' in two bytes", "\xC0\xAF"},
      {"overlong '/' in three bytes", "\xE0\x80\xAF"},
      {"overlong in four bytes", "\xF0\x8F\xBF\xBF"},
      {"an encoded high surrogate", "\xED\xA0\x80"},
      {"an encoded low surrogate", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"a byte that never starts UTF-8", "\xF8\x88\x80\x80\x80"},
      {"Latin-1, not UTF-8", "Caf\xE9"},
  };
  for (const auto &c : invalid) {
    char16_t wide[16] = {u'x', u'y'};
    EXPECT_EQ(utf8_to_utf16(c.bytes, wide, 16), UTF_INVALID) << c.what;
    EXPECT_EQ(wide[0], 0) << c.what << ": a refused text leaves nothing behind";
  }
  EXPECT_STREQ(utf_status_text(UTF_INVALID), "The text is not valid UTF-8 or UTF-16.");
  EXPECT_STRNE(utf_status_text(UTF_TOO_LONG), utf_status_text(UTF_INVALID));
}

TEST(Utf16, RefusesUnpairedSurrogates) {
  const std::u16string invalid[] = {
      std::u16string(1, (char16_t)0xD83D),                       /* high at the end */
      std::u16string{(char16_t)0xD83D, u'a'},                    /* high before a character */
      std::u16string{u'a', (char16_t)0xDE00},                    /* a lone low */
      std::u16string{(char16_t)0xDE00, (char16_t)0xD83D},        /* the pair reversed */
  };
  for (const std::u16string &text : invalid) {
    char out[16] = "unchanged";
    EXPECT_EQ(utf16_to_utf8(text.data(), text.size(), out, sizeof out, nullptr), UTF_INVALID);
    EXPECT_STREQ(out, "");
  }
}

/* A Windows path of MAX_PATH - 1 units in CJK characters takes three
** times the bytes: it no longer fits the program's 260-byte path buffer. */
TEST(Utf16, PathThatNoLongerFitsOnceConverted) {
  std::u16string cjk_path = u"C:/" + std::u16string(86, u'\u7530');  /* 3 + 258 bytes */
  char path[260];
  size_t needed = 0;
  EXPECT_EQ(utf16_to_utf8(cjk_path.data(), cjk_path.size(), path, sizeof path, &needed),
            UTF_TOO_LONG);
  EXPECT_EQ(needed, 261u) << "the size it would take is still told";
  EXPECT_STREQ(path, "");
  cjk_path.pop_back();
  ASSERT_EQ(utf16_to_utf8(cjk_path.data(), cjk_path.size(), path, sizeof path, &needed), UTF_OK);
  EXPECT_EQ(needed, 258u);
  EXPECT_EQ(strlen(path), 258u);

  size_t measured = 0;
  EXPECT_EQ(utf16_to_utf8(u"\u7530\U0001F600", 3, nullptr, 0, &measured), UTF_OK);
  EXPECT_EQ(measured, 7u) << "with no buffer only the size is measured";
}

TEST(Utf16, Utf8IntoUnitsFitsExactlyOrNot) {
  const struct {
    const char *utf8;
    size_t units;  /* the NUL included */
  } cases[] = {
      {"abc", 4},
      {"Jos\xC3\xA9", 5},
      {"\xE7\x94\xB0\xE4\xB8\xAD", 3},
      {"a\xF0\x9F\x98\x80", 4},  /* a pair is two units and is never split */
  };
  for (const auto &c : cases) {
    char16_t wide[8];
    EXPECT_EQ(utf8_to_utf16(c.utf8, wide, c.units), UTF_OK) << c.utf8;
    EXPECT_EQ(utf8_to_utf16(c.utf8, wide, c.units - 1), UTF_TOO_LONG) << c.utf8;
  }
  char16_t none[1];
  EXPECT_EQ(utf8_to_utf16("", none, 0), UTF_TOO_LONG) << "no room even for the NUL";
}

/* Lists of strings (the INF store's names, device identifiers) convert
** whole, NULs included. */
TEST(Utf16, ListOfStringsConvertsWhole) {
  const char16_t list[] = u"oem1.inf\0\u7530.inf\0";  /* and the literal's own NUL */
  char out[32];
  size_t needed = 0;
  ASSERT_EQ(utf16_to_utf8(list, sizeof list / sizeof list[0] - 1, out, sizeof out, &needed),
            UTF_OK);
  EXPECT_EQ(std::string(out, needed), std::string("oem1.inf\0\xE7\x94\xB0.inf\0", 17));
}

}  // namespace
