/*
** Version detection and install locations against the shipped payload:
** cksum against coreutils, the "zipcksum:" parser, fixture IDE folders of
** every release in every state, broken folders, folder path corners, and
** the location keys of every release.
*/
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core.h"
#include "detect.h"
#include "platform.h"
#include "payload_releases.h"
#include "test_detect_helpers.h"

using namespace detect_test;

namespace {

const char *const location_keys[] = {"TOOL_SUBDIR",     "LIBRARY_SUBDIR", "CORES_SUBDIR",
                                     "KEYWORDS_SUBDIR", "EXAMPLES_SUBDIR", "BOARDS_SUBDIR",
                                     "ARDUINO_JAR_FILE"};

/* Taken before main, so before any detection can have run. */
struct StartState {
  int prefix_len;
  int null_keys;
};
StartState take_start_state() {
  StartState s{version_prefix_len, 0};
  for (const char *k : location_keys) s.null_keys += location_lookup(k) == nullptr;
  return s;
}
const StartState start_state = take_start_state();

/* The shipped releases, in payload order, read from the payload names. */
std::vector<std::string> shipped_versions() { return payload_releases(); }

int criteria_index(const std::string &version) {
  return payload_find((version + RELEASE_CRITERIA).c_str());
}

/* True when index is the payload index of a criteria file. */
bool is_criteria_index(int index) { return criteria_version_length(index) >= 0; }

std::vector<std::string> criteria_lines(const std::string &version) {
  std::vector<std::string> lines;
  std::string text = entry_text(criteria_index(version));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

struct ClassPair {
  std::string jar, entry;
  uint32_t cksum1, size1, cksum2, size2;
};

std::vector<ClassPair> class_tests(const std::string &version) {
  std::vector<ClassPair> tests;
  for (const std::string &line : criteria_lines(version)) {
    if (line.compare(0, 9, "zipcksum:") != 0) continue;
    std::vector<char> buf(line.begin() + 9, line.end());
    buf.push_back('\0');
    ZipCksumTest t;
    EXPECT_EQ(zipcksum_parse(buf.data(), &t), 1) << line;
    tests.push_back({t.jar, t.entry, t.cksum1, t.size1, t.cksum2, t.size2});
  }
  return tests;
}

uint32_t cksum_bytes(const void *data, size_t size) {
  return cksum_finish(cksum_update(0, data, size), size);
}

/* What coreutils cksum said of each file of CKSUM_FILES at build time
** (tests/fixtures/cksum_files.sh). */
struct CoreutilsCksum {
  const char *file;
  uint32_t crc, size;
};
const CoreutilsCksum coreutils_cksums[] = {
#include "cksums.inc"
};

const CoreutilsCksum *coreutils_cksum(const std::string &file) {
  for (const CoreutilsCksum &c : coreutils_cksums)
    if (file == c.file) return &c;
  return nullptr;
}

/* What unzip -t and unzip -p | cksum said of the fixture folders' jars
** at build time (tests/fixtures/fixture_ides.sh). */
struct UnzipCheck {
  const char *folder, *jar;
  int status;
};
const UnzipCheck unzip_checks[] = {
#include "unzip_checks.inc"
};
struct EntryCksum {
  const char *folder, *jar, *entry;
  uint32_t crc, size;
};
const EntryCksum entry_cksums[] = {
#include "entry_cksums.inc"
};

/* unzip -tqq's exit status for a jar of a fixture folder; -1 when unzip
** did not see it. */
int unzip_status(const std::string &folder, const std::string &jar) {
  for (const UnzipCheck &c : unzip_checks)
    if (folder == c.folder && jar == c.jar) return c.status;
  return -1;
}

/* "CRC SIZE\n" as unzip -p piped into cksum printed them for an entry. */
std::string unzip_cksum(const std::string &folder, const std::string &jar,
                        const std::string &entry) {
  for (const EntryCksum &c : entry_cksums) {
    if (folder != c.folder || jar != c.jar || entry != c.entry) continue;
    char line[64];
    snprintf(line, sizeof line, "%u %u\n", (unsigned)c.crc, (unsigned)c.size);
    return line;
  }
  return "";
}

/* ---- cksum ---------------------------------------------------------- */

TEST(Cksum, MatchesCoreutilsOnEverySize) {
  const size_t sizes[] = {0, 1, 255, 256, 65535, 65536, 300001, 1 << 20};
  for (size_t size : sizes) {
    std::string name = "random-" + std::to_string(size);
    std::string data = read_text(std::string(CKSUM_FILES) + "/" + name);
    const CoreutilsCksum *c = coreutils_cksum(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(data.size(), size);
    EXPECT_EQ(c->size, size);
    EXPECT_EQ(cksum_bytes(data.data(), data.size()), c->crc) << "size " << size;
  }
}

TEST(Cksum, HighBytesAndKnownTexts) {
  // Class files start with 0xCA; every byte value must index the table.
  std::string all;
  for (int i = 255; i >= 0; i--) all += (char)i;
  const std::pair<const char *, std::string> texts[] = {
      {"every-byte", all},
      {"class-magic", "\xCA\xFE\xBA\xBE"},
      {"check", "123456789"},
      {"ff-3000", std::string(3000, '\xFF')}};
  for (const auto &t : texts) {
    ASSERT_EQ(read_text(std::string(CKSUM_FILES) + "/" + t.first), t.second) << t.first;
    const CoreutilsCksum *c = coreutils_cksum(t.first);
    ASSERT_NE(c, nullptr) << t.first;
    EXPECT_EQ(c->size, t.second.size());
    EXPECT_EQ(cksum_bytes(t.second.data(), t.second.size()), c->crc) << "length " << t.second.size();
  }
  // The value POSIX documents for "123456789".
  EXPECT_EQ(cksum_bytes("123456789", 9), 930766865u);
  EXPECT_EQ(cksum_bytes("", 0), 4294967295u);
}

TEST(Cksum, PiecesEqualOneGo) {
  std::mt19937 rng(7);
  std::vector<unsigned char> data(100000);
  for (auto &b : data) b = (unsigned char)rng();
  uint32_t whole = cksum_update(0, data.data(), data.size());
  for (size_t piece : {1u, 3u, 771u, 772u, 4096u, 99999u}) {
    uint32_t crc = 0;
    for (size_t at = 0; at < data.size(); at += piece) {
      size_t n = data.size() - at < piece ? data.size() - at : piece;
      crc = cksum_update(crc, data.data() + at, n);
    }
    EXPECT_EQ(crc, whole) << "pieces of " << piece;
  }
  EXPECT_EQ(cksum_update(12345u, data.data(), 0), 12345u);
}

/* ---- the "zipcksum:" parser ---------------------------------------- */

TEST(ZipcksumParse, Fields) {
  char value[] = "lib/pde.jar   2140901068 37991  1273361413 38766 processing/app/Base class.class";
  ZipCksumTest t;
  ASSERT_EQ(zipcksum_parse(value, &t), 1);
  EXPECT_STREQ(t.jar, "lib/pde.jar");
  EXPECT_EQ(t.jar, value) << "the value itself now holds the jar alone";
  EXPECT_EQ(t.cksum1, 2140901068u);
  EXPECT_EQ(t.size1, 37991u);
  EXPECT_EQ(t.cksum2, 1273361413u);
  EXPECT_EQ(t.size2, 38766u);
  EXPECT_STREQ(t.entry, "processing/app/Base class.class") << "spaces belong to the entry";

  char max[] = "a.jar 4294967295 0 0 4294967295 e";
  ASSERT_EQ(zipcksum_parse(max, &t), 1);
  EXPECT_EQ(t.cksum1, 4294967295u);
  EXPECT_EQ(t.size2, 4294967295u);
}

TEST(ZipcksumParse, Rejects) {
  const char *const bad[] = {
      "lib/pde.jar",                             // no space at all
      "lib/pde.jar 1 2 3",                       // missing fields
      "lib/pde.jar 1 2 3 4",                     // no space after the last number
      "lib/pde.jar 1 2 3 4 ",                    // no entry name
      "lib/pde.jar 1 2 3 4    ",                 // only spaces after it
      "lib/pde.jar x 2 3 4 e",                   // not a number
      "lib/pde.jar 1 2 -3 4 e",                  // signed
      "lib/pde.jar 1 2 3 +4 e",                  // signed
      "lib/pde.jar 4294967296 2 3 4 e",          // does not fit in 32 bits
      "lib/pde.jar 1\t2 3 4 e",                  // only spaces separate
      "lib/pde.jar 2140901068junk 2 3 4 e",      // a number must be the whole field
      "lib/pde.jar 1 37991x 3 4 e",              // ... the size too
      "lib/pde.jar 1 2 3,4 5 e",                 // ... not cut at a comma
      "lib/pde.jar 1 2 3 4e entry",              // ... nor the last one
      "lib/pde.jar 1 2 3 4\te",                  // ... ended by a space only
      "lib/pde.jar 1 2 0x3 4 e",                 // no other base
  };
  for (const char *b : bad) {
    std::vector<char> buf(b, b + strlen(b) + 1);
    ZipCksumTest t;
    EXPECT_EQ(zipcksum_parse(buf.data(), &t), 0) << "\"" << b << "\"";
  }
}

/* ---- the criteria format ------------------------------------------ */

/* The one reader of the format (detection, the fixture maker and the
** benchmark use it): the keyword picks the test, the value is the rest of
** the line without its LF, a line without a keyword is no test, and the
** last line needs no LF. */
TEST(CriteriaNextLine, SplitsLinesAndKeywords) {
  const std::string text =
      "dir:a b\nfile:x.exe\r\nzipfile:lib/pde.jar\nzipcksum:j 1 2 3 4 e\n"
      "# dir:not a test\n\nDIR:upper\nfile:\nfile:last";
  struct Want {
    CriteriaKind kind;
    const char *value;
  };
  const Want want[] = {
      {CRITERIA_DIR, "a b"},         {CRITERIA_FILE, "x.exe\r"},
      {CRITERIA_ZIPFILE, "lib/pde.jar"}, {CRITERIA_ZIPCKSUM, "j 1 2 3 4 e"},
      {CRITERIA_NO_TEST, "# dir:not a test"}, {CRITERIA_NO_TEST, ""},
      {CRITERIA_NO_TEST, "DIR:upper"}, {CRITERIA_FILE, ""},
      {CRITERIA_FILE, "last"},
  };
  size_t at = 0;
  CriteriaLine line;
  for (const Want &w : want) {
    SCOPED_TRACE(w.value);
    ASSERT_EQ(criteria_next_line(text.data(), text.size(), &at, &line), 1);
    EXPECT_EQ(line.kind, w.kind);
    EXPECT_EQ(std::string(line.value, line.length), w.value);
  }
  EXPECT_EQ(criteria_next_line(text.data(), text.size(), &at, &line), 0);
  at = 0;
  EXPECT_EQ(criteria_next_line(text.data(), 0, &at, &line), 0) << "an empty text has no line";
}

/* ---- the shipped criteria ------------------------------------------ */

/* Every release tree (the names that begin with a digit) has its
** criteria file, and detection tries them in the order the trees first
** appear in the table. */
TEST(ShippedCriteria, ReleasesInPayloadOrder) {
  std::vector<std::string> trees;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    const char *name = payload_name[i];
    if (name[0] < '0' || name[0] > '9') continue;
    std::string tree(name, strcspn(name, "/"));
    if (std::find(trees.begin(), trees.end(), tree) == trees.end()) trees.push_back(tree);
  }
  ASSERT_FALSE(trees.empty());
  EXPECT_EQ(shipped_versions(), trees);
  EXPECT_EQ(criteria_version_length(-1), -1);
  EXPECT_EQ(criteria_version_length(PAYLOAD_COUNT), -1);
}

TEST(ShippedCriteria, PatchedPairIsThePayloadsOwnClass) {
  for (const std::string &v : shipped_versions()) {
    std::vector<ClassPair> tests = class_tests(v);
    ASSERT_EQ(tests.size(), 2u) << v;
    for (const ClassPair &t : tests) {
      int i = payload_find((v + "/WINDOWS/" + t.entry).c_str());
      ASSERT_GE(i, 0) << v << " carries " << t.entry;
      EXPECT_EQ(payload_size[i], t.size2) << v << " " << t.entry;
      EXPECT_EQ(cksum_bytes(payload_data[i], payload_size[i]), t.cksum2) << v << " " << t.entry;
    }
  }
}

/* ---- fixture folders ----------------------------------------------- */

TEST(FixtureIde, JarsAreValidAndStockEntriesHaveStockNumbers) {
  for (const std::string &v : shipped_versions()) {
    for (const char *state : {"stock", "patched", "half"}) {
      std::string folder = v + "-" + state;
      EXPECT_EQ(unzip_status(folder, "lib/pde.jar"), 0) << folder;
      std::vector<ClassPair> tests = class_tests(v);
      for (size_t n = 0; n < tests.size(); n++) {
        const ClassPair &t = tests[n];
        bool stock = strcmp(state, "stock") == 0 || (strcmp(state, "half") == 0 && n == 0);
        std::string out = unzip_cksum(folder, t.jar, t.entry);
        char expected[64];
        snprintf(expected, sizeof expected, "%u %u\n", stock ? t.cksum1 : t.cksum2,
                 stock ? t.size1 : t.size2);
        EXPECT_EQ(out, expected) << v << " " << state << " " << t.entry;
      }
    }
  }
}

TEST(FixtureIde, RefusesAFolderThatIsNotEmpty) {
  SKIP_ON_WINDOWS("make_fixture_ide is a program of the build host");
  std::string dir = make_ide("0022", "stock");
  std::string tool = support::quote_arg(support::native_path(FIXTURE_IDE_TOOL));
  EXPECT_NE(support::run_command(tool + " 0022 stock " + support::quote_arg(dir) + " 2>&1"), 0);
  EXPECT_NE(support::run_command(tool + " 2>&1"), 0);
}

/* ---- detection ------------------------------------------------------ */

TEST(DetectVersion, EveryReleaseInEveryRecognisedState) {
  mark_error_text();
  for (const std::string &v : shipped_versions()) {
    for (const char *state : {"stock", "patched", "half", "cross"}) {
      std::string dir = make_ide(v, state);
      version_prefix[0] = 'X';
      version_prefix_len = 99;
      EXPECT_EQ(detect_version(dir.c_str()), 1) << v << " " << state;
      EXPECT_EQ(std::string(version_prefix), v) << state;
      EXPECT_EQ(version_prefix_len, (int)v.size()) << state;
      EXPECT_EQ(criteria_match(dir.c_str(), criteria_index(v)), 1) << v << " " << state;
    }
  }
  EXPECT_TRUE(error_text_untouched());
}

TEST(DetectVersion, BrokenFoldersAreNotRecognised) {
  mark_error_text();
  const char *const broken[] = {"missing-file", "missing-dir",  "corrupt-jar",
                                "no-entry",     "wrong-size",   "wrong-cksum",
                                "damaged-entry", "locked-entry"};
  for (const std::string &v : shipped_versions()) {
    for (const char *state : broken) {
      std::string dir = make_ide(v, state);
      strcpy(version_prefix, "stale");
      version_prefix_len = 5;
      EXPECT_EQ(detect_version(dir.c_str()), 0) << v << " " << state;
      EXPECT_STREQ(version_prefix, "") << v << " " << state;
      EXPECT_EQ(version_prefix_len, 0);
    }
  }
  EXPECT_TRUE(error_text_untouched());
}

TEST(DetectVersion, AnswersOfThePlainEvaluationInEveryFixtureState) {
  // Detection opens a jar once for all its tests; the answers must be
  // those of opening it afresh for every test, in every state.
  mark_error_text();
  EXPECT_EQ(expect_answers_of_plain_evaluation(), 4 * (int)shipped_versions().size());
  EXPECT_TRUE(error_text_untouched());
}

TEST(DetectVersion, EachCallOpensTheJarAfresh) {
  std::string dir = make_ide("1.0-rc2", "stock");
  std::string jar = dir + "lib/pde.jar";
  const std::pair<const char *, int> jars[] = {
      {"corrupt-jar", 0}, {"patched", 1}, {"wrong-cksum", 0}, {"stock", 1}};
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  for (const auto &j : jars) {
    std::error_code ec;
    fs::copy_file(fixture_ide("1.0-rc2", j.first) + "/lib/pde.jar", jar,
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(detect_version(dir.c_str()), j.second) << j.first;
  }
}

/* Every state of every release: detection's answer, and how far it came,
** which the folder page words. A jar that does not open, or a tested class
** that cannot be read, is a damaged jar; a jar that reads but holds other
** classes is another release's. */
TEST(DetectFinding, EveryStateOfEveryRelease) {
  struct Case {
    const char *state;
    DetectFinding finding;
  };
  const Case cases[] = {
      {"stock", FOUND_RELEASE},          {"patched", FOUND_RELEASE},
      {"half", FOUND_RELEASE},           {"cross", FOUND_RELEASE},
      {"missing-file", FOUND_NOTHING},   {"missing-dir", FOUND_NOTHING},
      {"corrupt-jar", FOUND_UNREADABLE_JAR}, {"damaged-entry", FOUND_UNREADABLE_JAR},
      {"locked-entry", FOUND_UNREADABLE_JAR}, {"no-entry", FOUND_OTHER_CLASSES},
      {"wrong-size", FOUND_OTHER_CLASSES},   {"wrong-cksum", FOUND_OTHER_CLASSES},
  };
  mark_error_text();
  for (const std::string &v : shipped_versions()) {
    for (const Case &c : cases) {
      SCOPED_TRACE(v + " " + c.state);
      std::string dir = make_ide(v, c.state);
      bool found = c.finding == FOUND_RELEASE;
      EXPECT_EQ(detect_version(dir.c_str()), found ? 1 : 0);
      EXPECT_EQ(std::string(version_prefix), found ? v : "");
      int criteria = -2;
      const char *jar = nullptr;
      EXPECT_EQ(detect_finding(&criteria, &jar), c.finding);
      ASSERT_NE(jar, nullptr);
      bool about_jar = c.finding == FOUND_UNREADABLE_JAR || c.finding == FOUND_OTHER_CLASSES;
      EXPECT_EQ(std::string(jar), about_jar ? "lib/pde.jar" : "");
      if (found) {
        EXPECT_EQ(criteria, criteria_index(v));
      } else if (c.finding == FOUND_NOTHING) {
        EXPECT_EQ(criteria, -1);
      } else {
        EXPECT_TRUE(is_criteria_index(criteria)) << criteria;
      }
    }
  }
  EXPECT_EQ(detect_version(fresh_path("plain").c_str()), 0);
  EXPECT_EQ(detect_finding(nullptr, nullptr), FOUND_NOTHING);
  EXPECT_TRUE(error_text_untouched());
}

/* A later detection's finding replaces the earlier one, and a release
** found after another release's jar failed is a release. */
TEST(DetectFinding, FollowsTheLastDetection) {
  std::string rc2 = make_ide("1.0-rc2", "stock");
  std::string damaged = make_ide("1.0-rc1", "corrupt-jar");
  EXPECT_EQ(detect_version(damaged.c_str()), 0);
  EXPECT_EQ(detect_finding(nullptr, nullptr), FOUND_UNREADABLE_JAR);
  int criteria = -2;
  EXPECT_EQ(detect_version(rc2.c_str()), 1);
  EXPECT_EQ(detect_finding(&criteria, nullptr), FOUND_RELEASE);
  EXPECT_EQ(criteria, criteria_index("1.0-rc2"));
  EXPECT_EQ(detect_version((rc2 + "lib/").c_str()), 0);
  EXPECT_EQ(detect_finding(&criteria, nullptr), FOUND_NOTHING);
  EXPECT_EQ(criteria, -1);
}

/* ---- the kind of a folder ------------------------------------------- */

/* classify_folder after detection: the release's own name from the first
** line of revisions.txt; a folder no release's files match is another
** release's when it holds both marks, and a mark that is not a regular
** file counts as absent. */
TEST(ClassifyFolder, KindsAndTheReleasesOwnName) {
  struct Case {
    const char *what;
    const char *version, *state; /* a fixture, or null for a plain folder */
    const char *revisions;       /* revisions.txt, null for none */
    bool jar_mark;               /* plain folder: a lib/pde.jar */
    FolderKind kind;
    const char *line;
  };
  const Case cases[] = {
      {"release", "1.0-rc2", "stock", "ARDUINO 1.0-rc2\n", false, FOLDER_RELEASE, ""},
      {"damaged", "0022", "corrupt-jar", nullptr, false, FOLDER_DAMAGED_JAR, ""},
      {"other classes", "1.0-rc2", "wrong-cksum", "ARDUINO 1.0.5 - 2013.05.15\r\n\n* fixed\n",
       false, FOLDER_OTHER_RELEASE, "ARDUINO 1.0.5 - 2013.05.15"},
      {"other classes, no name", "1.0-rc1", "wrong-size", nullptr, false, FOLDER_OTHER_RELEASE, ""},
      {"later layout", nullptr, nullptr, "\xEF\xBB\xBF  ARDUINO 1.8.19  \nmore", true,
       FOLDER_OTHER_RELEASE, "ARDUINO 1.8.19"},
      {"later layout, empty name", nullptr, nullptr, "", true, FOLDER_OTHER_RELEASE, ""},
      {"revisions only", nullptr, nullptr, "ARDUINO 1.8.19\n", false, FOLDER_PLAIN, ""},
      {"jar only", nullptr, nullptr, nullptr, true, FOLDER_PLAIN, ""},
      {"missing file", "0022", "missing-file", nullptr, false, FOLDER_PLAIN, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = c.version ? make_ide(c.version, c.state) : fresh_path("plain") + "/";
    fs::create_directories(dir + "lib");
    if (c.revisions) {
      ASSERT_TRUE(write_text(dir + "revisions.txt", c.revisions));
    }
    if (c.jar_mark) {
      ASSERT_TRUE(write_text(dir + "lib/pde.jar", "not even a zip"));
    }
    detect_version(dir.c_str());
    FolderFacts facts;
    memset(&facts, 'x', sizeof facts);
    classify_folder(dir.c_str(), &facts);
    EXPECT_EQ(facts.kind, c.kind);
    EXPECT_EQ(std::string(facts.release_line), c.line);
    EXPECT_EQ(std::string(facts.jar), c.kind == FOLDER_DAMAGED_JAR ? "lib/pde.jar" : "");
  }
  /* The drive list: detection looked at the working folder. */
  FolderFacts facts;
  classify_folder("", &facts);
  EXPECT_EQ(facts.kind, FOLDER_PLAIN);
}

TEST(ClassifyFolder, MarksThatAreNoRegularFileAreAbsentAndNeverWaitedFor) {
  SKIP_ON_WINDOWS("makes FIFOs with coreutils mkfifo");
  std::string dir = fresh_path("fifo") + "/";
  fs::create_directories(dir + "lib/pde.jar"); /* a folder where the jar goes */
  ASSERT_EQ(support::run_command("mkfifo " + support::quote_arg(dir + "revisions.txt")), 0);
  detect_version(dir.c_str());
  FolderFacts facts;
  classify_folder(dir.c_str(), &facts);
  EXPECT_EQ(facts.kind, FOLDER_PLAIN);
  fs::remove(dir + "lib/pde.jar");
  ASSERT_TRUE(write_text(dir + "lib/pde.jar", "jar"));
  detect_version(dir.c_str());
  classify_folder(dir.c_str(), &facts);
  EXPECT_EQ(facts.kind, FOLDER_PLAIN) << "a FIFO is no revisions.txt";
  std::string other = make_ide("1.0-rc2", "wrong-cksum");
  ASSERT_EQ(support::run_command("mkfifo " + support::quote_arg(other + "revisions.txt")), 0);
  detect_version(other.c_str());
  classify_folder(other.c_str(), &facts);
  EXPECT_EQ(facts.kind, FOLDER_OTHER_RELEASE);
  EXPECT_STREQ(facts.release_line, "");
}

/* Run as root, revisions.txt (and every file detection reads) is never
** read through a link: a user's link to a root-only file shows nothing of
** it. As an ordinary user the link is read as before. */
TEST(ClassifyFolder, RunAsRootNoReadFollowsALink) {
  SKIP_ON_WINDOWS("POSIX links and root");
#ifndef _WIN32
  if (!plat_is_admin()) GTEST_SKIP() << "needs root";
  std::string dir = make_ide("1.0-rc2", "wrong-cksum");
  std::string secret = fresh_path("secret") + "/secret.txt";
  fs::create_directories(fs::path(secret).parent_path());
  ASSERT_TRUE(write_text(secret, "ROOT ONLY 0600\n"));
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(dir + "revisions.txt");
  fs::create_symlink(secret, dir + "revisions.txt");
  detect_version(dir.c_str());
  FolderFacts facts;
  classify_folder(dir.c_str(), &facts);
  EXPECT_EQ(facts.kind, FOLDER_OTHER_RELEASE);
  EXPECT_STREQ(facts.release_line, "");
  unsigned (*saved)(void) = plat_effective_uid;
  plat_effective_uid = [] { return 1000u; };
  detect_version(dir.c_str());
  classify_folder(dir.c_str(), &facts);
  plat_effective_uid = saved;
  EXPECT_STREQ(facts.release_line, "ROOT ONLY 0600");
#endif
}

/* A FIFO where a tested file or the jar goes is no file: detection says
** so at once instead of waiting for a writer that never comes (the folder
** page runs it on every click). */
TEST(DetectVersion, AFifoAtATestedFileOrTheJarIsNeverWaitedFor) {
  SKIP_ON_WINDOWS("makes FIFOs with coreutils mkfifo");
  for (const char *tested : {"lib/pde.jar", "lib/core.jar"}) {
    SCOPED_TRACE(tested);
    std::string dir = make_ide("1.0-rc2", "stock");
    ASSERT_EQ(detect_version(dir.c_str()), 1);
    fs::remove(dir + tested);
    ASSERT_EQ(support::run_command("mkfifo " + support::quote_arg(dir + tested)), 0);
    EXPECT_EQ(detect_version(dir.c_str()), 0);
    EXPECT_EQ(version_prefix_len, 0);
  }
}

TEST(FirstTextLine, EndsAtControlsAndCutsWholeCharacters) {
  struct Case {
    std::string text;
    size_t size;
    std::string line;
  };
  const Case cases[] = {
      {"ARDUINO 1.0.5 - 2013.05.15\nrest", 81, "ARDUINO 1.0.5 - 2013.05.15"},
      {"ARDUINO 1.0.5\r\n", 81, "ARDUINO 1.0.5"},
      {"\xEF\xBB\xBF" "ARDUINO", 81, "ARDUINO"},
      {"   padded   \n", 81, "padded"},
      {"tab\tafter", 81, "tab"},
      {"del\x7f", 81, "del"},
      {"", 81, ""},
      {"\n", 81, ""},
      {"abcdef", 4, "abc"},
      {"ab\xC3\xA9", 4, "ab"},   /* the two bytes of e-acute do not fit after "ab" */
      {"a\xC3\xA9z", 4, "a\xC3\xA9"},
      {"a\xE2\x80\xA6z", 4, "a"},
      {"ab  cd", 4, "ab"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    char line[81];
    memset(line, 'x', sizeof line);
    first_text_line(c.text.data(), c.text.size(), line, c.size);
    EXPECT_EQ(std::string(line), c.line);
  }
}

TEST(DetectVersion, EveryTestedPathIsNeeded) {
  for (const std::string &v : shipped_versions()) {
    std::string dir = make_ide(v, "stock");
    for (const std::string &line : criteria_lines(v)) {
      std::string path;
      if (line.compare(0, 5, "file:") == 0) path = line.substr(5);
      else if (line.compare(0, 4, "dir:") == 0) path = line.substr(4);
      else if (line.compare(0, 9, "zipcksum:") == 0) path = line.substr(9, line.find(' ') - 9);
      else continue;
      std::string hidden = dir + "hidden";
      ASSERT_EQ(rename((dir + path).c_str(), hidden.c_str()), 0) << dir + path;
      EXPECT_EQ(detect_version(dir.c_str()), 0) << v << " without " << path;
      ASSERT_EQ(rename(hidden.c_str(), (dir + path).c_str()), 0);
      EXPECT_EQ(detect_version(dir.c_str()), 1) << v << " with " << path << " back";
    }
  }
}

TEST(DetectVersion, LaterDetectionReplacesTheRelease) {
  std::string rc1 = make_ide("1.0-rc1", "stock");
  std::string rc2 = make_ide("1.0-rc2", "patched");
  ASSERT_EQ(detect_version(rc1.c_str()), 1);
  EXPECT_STREQ(get_version_prefix(), "1.0-rc1");
  ASSERT_EQ(detect_version(rc2.c_str()), 1);
  EXPECT_STREQ(get_version_prefix(), "1.0-rc2");
  EXPECT_EQ(version_prefix_len, 7);
  EXPECT_EQ(detect_version((temp_root() + "/").c_str()), 0);
  EXPECT_STREQ(get_version_prefix(), "");
  EXPECT_EQ(version_prefix_len, 0);
  EXPECT_EQ(detect_version("/no/such/folder/"), 0);
  EXPECT_EQ(detect_version(nullptr), 0);
}

TEST(DetectVersion, SpacesInTheFolderAreNotSeparators) {
  std::string dir = fresh_path("My Arduino 0022") + " x/";
  ASSERT_TRUE(make_ide_at("0022", "stock", dir));
  EXPECT_EQ(detect_version(dir.c_str()), 1);
  EXPECT_STREQ(version_prefix, "0022");
}

TEST(DetectVersion, FolderOf259Characters) {
  // The deepest folder a Windows path buffer holds, with the longest
  // value of the shipped criteria after it.
  SKIP_ON_WINDOWS("the files below the folder pass the system's limit of 260 characters");
  std::string dir = fresh_path("deep") + "/";
  while (259 - dir.size() > 80) dir += std::string(40, 'd') + "/";
  size_t rest = 259 - dir.size();
  if (rest > 41) dir += std::string(20, 'e') + "/", rest -= 21;
  dir += std::string(rest - 1, 'f') + "/";
  ASSERT_EQ(dir.size(), 259u);
  ASSERT_TRUE(make_ide_at("1.0-rc2", "stock", dir));
  size_t longest = 0;
  for (const std::string &line : criteria_lines("1.0-rc2")) longest = std::max(longest, line.size());
  ASSERT_GT(longest, 60u);
  EXPECT_EQ(detect_version(dir.c_str()), 1);
  EXPECT_STREQ(version_prefix, "1.0-rc2");
}

TEST(DetectVersion, EmptyPathUsesTheWorkingFolder) {
  std::string dir = make_ide("1.0-rc1", "half");
  {
    WorkingFolder cwd(dir);
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(detect_version(""), 1);
    EXPECT_STREQ(version_prefix, "1.0-rc1");
  }
  {
    WorkingFolder cwd(temp_root());
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(detect_version(""), 0);
  }
}

TEST(CriteriaMatch, IndexOutsideTheTable) {
  std::string dir = make_ide("0022", "stock");
  EXPECT_EQ(criteria_match(dir.c_str(), -1), 0);
  EXPECT_EQ(criteria_match(dir.c_str(), PAYLOAD_COUNT), 0);
  EXPECT_EQ(criteria_match(dir.c_str(), criteria_index("0022")), 1);
  EXPECT_EQ(criteria_match(dir.c_str(), criteria_index("1.0-rc1")), 0);
}

TEST(CriteriaMatch, OverlongFolderStaysInTheBuffer) {
  // Far beyond every limit: cut, not recognised, nothing overrun.
  std::string dir(2000, 'x');
  dir += "/";
  EXPECT_EQ(criteria_match(dir.c_str(), criteria_index("0022")), 0);
  EXPECT_EQ(detect_version(dir.c_str()), 0);
}

/* ---- locations ----------------------------------------------------- */

TEST(LocationLookup, NullBeforeAnyDetection) {
  EXPECT_EQ(start_state.prefix_len, 0);
  EXPECT_EQ(start_state.null_keys, 7);
}

TEST(LocationLookup, NullAfterAFailedDetection) {
  std::string dir = make_ide("0022", "stock");
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  ASSERT_NE(location_lookup("TOOL_SUBDIR"), nullptr);
  ASSERT_EQ(detect_version((temp_root() + "/").c_str()), 0);
  for (const char *k : location_keys) EXPECT_EQ(location_lookup(k), nullptr) << k;
}

TEST(LocationLookup, EveryKeyResolvesForEveryRelease) {
  mark_error_text();
  for (const std::string &v : shipped_versions()) {
    std::string dir = make_ide(v, "stock");
    ASSERT_EQ(detect_version(dir.c_str()), 1) << v;
    // The values as a reader of the file sees them.
    std::string text = entry_text(payload_find((v + "/WINDOWS/locations.txt").c_str()));
    for (const char *k : location_keys) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(text, m, std::regex(std::string("\n") + k + "[ \t]+\"([^\"]*)\"")))
          << v << " " << k;
      const char *value = location_lookup(k);
      ASSERT_NE(value, nullptr) << v << " " << k;
      EXPECT_EQ(std::string(value), m[1].str()) << v << " " << k;
    }
  }
  EXPECT_TRUE(error_text_untouched());
}

TEST(LocationLookup, ShippedValuesAndBadKeys) {
  std::string dir = make_ide("1.0-rc2", "patched");
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  ASSERT_STREQ(version_prefix, "1.0-rc2");
  EXPECT_STREQ(location_lookup("CORES_SUBDIR"), "hardware/tolvex/cores/");
  EXPECT_STREQ(location_lookup("ARDUINO_JAR_FILE"), "lib/pde.jar");
  EXPECT_EQ(location_lookup("CORE_SUBDIR"), nullptr) << "misspelt";
  EXPECT_EQ(location_lookup("cores_subdir"), nullptr) << "case matters";
  EXPECT_EQ(location_lookup("OS_WINDOWS"), nullptr) << "named in a comment first";
  EXPECT_EQ(location_lookup(""), nullptr);
  EXPECT_EQ(location_lookup(nullptr), nullptr);
}

TEST(LocationLookup, OneBufferForAllCalls) {
  std::string dir = make_ide("0022", "stock");
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  const char *first = location_lookup("LIBRARY_SUBDIR");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "libraries/");
  const char *second = location_lookup("BOARDS_SUBDIR");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "hardware/tolvex/") << "the first result shows the second value";
}

}  // namespace
