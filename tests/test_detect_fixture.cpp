/*
** Version detection and install locations against a fixture payload of
** odd criteria and locations files: CR LF line ends, two releases
** matching one folder, files without tests, the bound of the joined path,
** broken jar tests, and the corners of the location key lookup. The
** folders themselves come from make_fixture_ide (shipped criteria).
*/
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core.h"
#include "detect.h"
#include "test_detect_helpers.h"

using namespace detect_test;

namespace {

int criteria(const char *version) {
  int i = payload_find((std::string(version) + RELEASE_CRITERIA).c_str());
  EXPECT_GE(i, 0) << version;
  return i;
}

void set_version(const char *v) {
  strcpy(version_prefix, v);
  version_prefix_len = (int)strlen(v);
}

/* A real folder whose path has exactly length characters, ending in '/'. */
std::string folder_of_length(size_t length) {
  std::string dir = fresh_path("long") + "/";
  while (length - dir.size() > 300) dir += std::string(200, 'p') + "/";
  size_t rest = length - dir.size();
  if (rest > 201) dir += std::string(100, 'q') + "/", rest -= 101;
  dir += std::string(rest - 1, 'r') + "/";
  std::error_code ec;
  fs::create_directories(dir, ec);
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(dir.size(), length);
  return dir;
}

TEST(FixtureCriteria, CrLfLineEndsFailWhereLfPasses) {
  for (const char *state : {"stock", "patched"}) {
    std::string dir = make_ide("0022", state);
    EXPECT_EQ(criteria_match(dir.c_str(), criteria("0022")), 1) << state;
    EXPECT_EQ(criteria_match(dir.c_str(), criteria("1-crlf")), 0) << state;
  }
}

TEST(FixtureCriteria, CrStaysPartOfEveryValue) {
  // A folder whose tested names all end in CR, jar entries included: the
  // CR LF criteria pass there and the LF ones do not.
  SKIP_ON_WINDOWS("a file name there cannot hold a CR");
  std::string stock = make_ide("0022", "stock");
  std::string dir = fresh_path("cr") + "/";
  std::vector<std::pair<std::string, std::string>> entries;
  std::string text = entry_text(criteria("0022"));
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.compare(0, 5, "file:") == 0) {
      ASSERT_TRUE(write_text(dir + line.substr(5) + "\r", "x"));
    } else if (line.compare(0, 4, "dir:") == 0) {
      fs::create_directories(dir + line.substr(4) + "\r");
    } else if (line.compare(0, 9, "zipcksum:") == 0) {
      std::string entry = line.substr(line.rfind(' ') + 1);
      std::string bytes;
      ASSERT_TRUE(read_jar_entry(stock + "lib/pde.jar", entry.c_str(), &bytes)) << entry;
      entries.push_back({entry + "\r", bytes});
    }
  }
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_TRUE(write_jar(dir + "lib/pde.jar", entries));
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("1-crlf")), 1);
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("0022")), 0);
}

TEST(FixtureCriteria, EarlierReleaseWins) {
  mark_error_text();
  std::string dir = make_ide("0022", "half");
  ASSERT_EQ(criteria_match(dir.c_str(), criteria("0022-again")), 1);
  ASSERT_LT(criteria("0022"), criteria("0022-again"));
  EXPECT_EQ(detect_version(dir.c_str()), 1);
  EXPECT_STREQ(version_prefix, "0022");
  EXPECT_EQ(version_prefix_len, 4);
  EXPECT_TRUE(error_text_untouched());
}

TEST(FixtureCriteria, LastLineWithoutLineFeedIsTested) {
  ASSERT_NE(entry_text(criteria("1-nolf")).back(), '\n');
  EXPECT_EQ(criteria_match(make_ide("0022", "stock").c_str(), criteria("1-nolf")), 1);
  // The last line is the Editor.class test: a folder failing only that.
  std::string dir = make_ide("0022", "stock");
  ASSERT_TRUE(remove_jar_entry(dir + "lib/pde.jar", "processing/app/Editor.class"));
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("1-nolf")), 0);
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("0022")), 0);
}

TEST(FixtureCriteria, NoTestsAcceptAnyFolder) {
  const std::string folders[] = {"", "/no/such/folder/", temp_root() + "/",
                                 make_ide("1.0-rc1", "corrupt-jar")};
  for (const char *v : {"2-comments", "2-empty"})
    for (const std::string &f : folders)
      EXPECT_EQ(criteria_match(f.c_str(), criteria(v)), 1) << v << " on \"" << f << "\"";
  // Payload order: the first release that accepts everything.
  EXPECT_EQ(detect_version("/no/such/folder/"), 1);
  EXPECT_STREQ(version_prefix, "2-comments");
  {
    WorkingFolder cwd(temp_root());
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(detect_version(""), 1);
    EXPECT_STREQ(version_prefix, "2-comments");
  }
}

TEST(FixtureCriteria, JoinedPathUpTo770Characters) {
  const std::string a39(39, 'a'), full = a39 + std::string(11, 'b');
  // 731 characters of folder leave 39 for the value: 770 in all.
  std::string f731 = folder_of_length(731);
  ASSERT_TRUE(write_text(f731 + a39, "x"));
  ASSERT_EQ((f731 + a39).size(), 770u);
  EXPECT_EQ(criteria_match(f731.c_str(), criteria("3-long")), 1);

  // A shorter folder takes the whole value.
  std::string f700 = folder_of_length(700);
  ASSERT_TRUE(write_text(f700 + a39, "x"));
  EXPECT_EQ(criteria_match(f700.c_str(), criteria("3-long")), 0);
  ASSERT_TRUE(write_text(f700 + full, "x"));
  EXPECT_EQ(criteria_match(f700.c_str(), criteria("3-long")), 1);

  // 720 characters leave 51, enough for all 50.
  std::string f720 = folder_of_length(720);
  ASSERT_TRUE(write_text(f720 + a39, "x"));
  EXPECT_EQ(criteria_match(f720.c_str(), criteria("3-long")), 0);

  // A folder beyond 731 characters is cut there.
  std::string f760 = f731 + std::string(28, 's') + "/";
  EXPECT_EQ(criteria_match(f760.c_str(), criteria("3-long")), 1);
}

TEST(FixtureCriteria, BrokenJarTestFailsTheRelease) {
  std::string dir = make_ide("0022", "stock");
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("0022")), 1);
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("3-badzip")), 0);
  // The stock Base.class numbers, but the first one runs on into "junk".
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("3-numjunk")), 0);
}

TEST(FixtureCriteria, ZipfileTest) {
  struct Case {
    const char *state, *criteria;
    int expected;
  } cases[] = {
      {"stock", "3-zipfile", 1},
      {"damaged-entry", "3-zipfile", 1},  // headers agree; only the data is bad
      {"corrupt-jar", "3-zipfile", 0},
      {"stock", "3-zipfile-text", 0},     // keywords.txt is no archive
  };
  for (const Case &c : cases) {
    std::string dir = make_ide("0022", c.state);
    EXPECT_EQ(criteria_match(dir.c_str(), criteria(c.criteria)), c.expected)
        << c.state << " " << c.criteria;
  }
  EXPECT_EQ(criteria_match("/no/such/folder/", criteria("3-zipfile")), 0);
}

TEST(FixtureCriteria, ValuesAreLiteral) {
  std::string dir = fresh_path("spaces") + "/";
  ASSERT_TRUE(write_text(dir + "name with spaces.txt", "x"));
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("3-spaces")), 0);
  ASSERT_TRUE(write_text(dir + "name with  spaces.txt", "x"));
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("3-spaces")), 1);
}

TEST(FixtureLocations, KeyLookupCorners) {
  mark_error_text();
  set_version("5-odd");
  struct Case {
    const char *key, *value;
  } cases[] = {
      {"COMMENTED_KEY", nullptr},  // first seen inside a comment
      {"SPACED_KEY", "spaced/"},   // space, tab, VT, FF, CR and LF before the quote
      {"EQUALS_KEY", nullptr},     // any other character
      {"TOOL", nullptr},           // first seen inside a longer key
      {"TOOLBOX_SUBDIR", "toolbox/"},
      {"NEXT_KEY", "next/"},
      {"MISSING_KEY", nullptr},
  };
  for (const Case &c : cases) {
    const char *got = location_lookup(c.key);
    if (c.value) {
      ASSERT_NE(got, nullptr) << c.key;
      EXPECT_STREQ(got, c.value) << c.key;
    } else {
      EXPECT_EQ(got, nullptr) << c.key;
    }
  }
  const char *long_value = location_lookup("LONG_KEY");
  ASSERT_NE(long_value, nullptr);
  EXPECT_EQ(std::string(long_value), std::string(255, 'v')) << "cut at 255";

  set_version("5-open");
  EXPECT_STREQ(location_lookup("OPEN_KEY"), "abc/def") << "runs to the end of the text";

  set_version("5-tail");
  EXPECT_STREQ(location_lookup("KEEP_KEY"), "keep/");
  EXPECT_EQ(location_lookup("TAIL_KEY"), nullptr) << "only whitespace follows";
  EXPECT_EQ(location_lookup("END_KEY"), nullptr) << "nothing follows";
  EXPECT_TRUE(error_text_untouched());
}

TEST(FixtureLocations, ReleaseWithoutItsFile) {
  set_version("5-od");  // a prefix of "5-odd" names no file
  EXPECT_EQ(location_lookup("NEXT_KEY"), nullptr);
  set_version("0022");
  EXPECT_EQ(location_lookup("TOOL_SUBDIR"), nullptr);
  set_version("5-odd");
  version_prefix_len = 0;
  EXPECT_EQ(location_lookup("NEXT_KEY"), nullptr);
  version_prefix_len = -1;
  EXPECT_EQ(location_lookup("NEXT_KEY"), nullptr);
}

}  // namespace

TEST(FixtureCriteria, AnswersOfThePlainEvaluationInEveryFixtureState) {
  // The odd criteria too: jar tests of two archives taking turns, archive
  // tests of a file that is no archive, broken jar lines. Every folder
  // passes the criteria without tests.
  EXPECT_EQ(expect_answers_of_plain_evaluation(), (int)every_fixture_folder().size());
  std::string dir = make_ide("0022", "stock");
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("3-twojars")), 1);
  EXPECT_EQ(criteria_match(dir.c_str(), criteria("3-jarthentext")), 0);
}
