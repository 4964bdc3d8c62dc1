/*
** Payload check: the shipped payload table keeps the rules that every
** consumer relies on, since they all decide what an entry is from its name
** alone and walk the table in index order:
**
**   - names: unique, plain relative, allowed characters, bounded length;
**   - the naming scheme: every name in exactly one category, each
**     category with its count at its indexes, versions in order;
**   - the library page: 24 libraries in alphabetical order of first
**     appearance, their pictures and descriptions, the page images;
**   - the control files: directory criteria (whose second checksum pair
**     must match the payload's own classes as coreutils cksum computes
**     them), locations, board lists and the driver INF;
**   - the table against the tree it was generated from, and payload_find.
*/
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core.h"
#include "payload_names.h"
#include "payload_releases.h"

namespace {

/* The releases of the payload, in payload order. */
const std::vector<std::string> kReleases = payload_releases();
const int kReleaseCount = (int)kReleases.size();

const char *const kPageImages[] = {"final.png", "screenshot.png", "tolvex_icon.png",
                                   "tolvex_main.png"};

const char *const kLibraries[] = {
    "DmxSimple",         "DogLcd",   "Encoder",     "FlexiTimer2", "FreqCount",
    "FreqMeasure",       "IRremote", "Keypad",      "LedControl",  "LedDisplay",
    "LiquidCrystalFast", "Metro",    "MsTimer2",    "NewPing",     "OneWire",
    "PS2Keyboard",       "PWMServo", "ShiftPWM",    "SoftPWM",     "TimerOne",
    "TimerThree",        "Tlc5940",  "VirtualWire", "x10"};
const char *const kPictured[] = {
    "DmxSimple",         "DogLcd",  "Encoder", "FreqCount",   "IRremote", "LedControl",
    "LiquidCrystalFast", "NewPing", "OneWire", "PS2Keyboard", "SoftPWM",  "TimerOne"};
const char *const kUndescribed[] = {"ShiftPWM", "SoftPWM", "VirtualWire"};

std::string name_at(int i) { return payload_name[i]; }

std::string bytes_at(int i) {
  return std::string((const char *)payload_data[i], payload_size[i]);
}

bool begins(const std::string &s, const std::string &p) {
  return s.compare(0, p.size(), p) == 0;
}

bool ends(const std::string &s, const std::string &p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = s.find(sep, start);
    if (end == std::string::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, end - start));
    start = end + 1;
  }
}

bool listed(const char *const *list, size_t count, const std::string &s) {
  for (size_t i = 0; i < count; i++)
    if (s == list[i]) return true;
  return false;
}

#define LISTED(list, s) listed(list, sizeof list / sizeof *list, s)

int version_of(const std::string &name) {
  for (int v = 0; v < kReleaseCount; v++)
    if (begins(name, kReleases[v] + "/")) return v;
  return -1;
}

/* ---- the naming scheme ------------------------------------------------ */

enum Category {
  TOOL,
  INF,
  IDE_SOURCE,
  KEYWORDS,
  MANIFEST,
  CLASS_FILE,
  CRITERIA,
  LOCATIONS,
  VERSION_LIBRARY,
  VERSION_EXAMPLE,
  BOARD_EXAMPLE,
  CORE,
  OPTIONAL_LIBRARY,
  LIBRARY_PICTURE,
  LIBRARY_DESCRIPTION,
  PAGE_IMAGE,
  BOARD_LIST,
  CATEGORY_COUNT
};

const char *const kCategoryNames[CATEGORY_COUNT] = {"tool",
                                                    "INF",
                                                    "IDE source",
                                                    "keywords",
                                                    "manifest",
                                                    "class file",
                                                    "criteria",
                                                    "locations",
                                                    "version library",
                                                    "version example",
                                                    "board example",
                                                    "core",
                                                    "optional library",
                                                    "library picture",
                                                    "library description",
                                                    "page image",
                                                    "board list"};

/* Every row of the naming scheme the name fits, as a bit set; each row
** is tested on its own so that overlaps show up. */
unsigned category_rows(const std::string &name) {
  std::vector<std::string> c = split(name, '/');
  size_t n = c.size();
  unsigned rows = 0;
  auto mark = [&rows](Category k, bool hit) {
    if (hit) rows |= 1u << k;
  };
  bool versioned = version_of(name) >= 0;
  mark(TOOL, n == 1 && LISTED(TOOL_NAMES, name));
  mark(INF, ends(name, ".inf"));
  mark(IDE_SOURCE, versioned && n == 2 && ends(c[1], ".java"));
  mark(KEYWORDS, versioned && n == 2 && c[1] == "keywords.txt");
  mark(BOARD_LIST, versioned && n == 2 && c[1] == "boards.txt");
  mark(MANIFEST, versioned && n == 4 && c[1] == "WINDOWS" && c[2] == "META-INF" &&
                     c[3] == "MANIFEST.MF");
  mark(CLASS_FILE, versioned && n >= 3 && c[1] == "WINDOWS" && ends(name, ".class") &&
                       c[n - 1] != ".class");
  mark(CRITERIA,
       versioned && n == 3 && c[1] == "WINDOWS" && c[2] == "directory_criteria.txt");
  mark(LOCATIONS, versioned && n == 3 && c[1] == "WINDOWS" && c[2] == "locations.txt");
  mark(VERSION_LIBRARY, versioned && n >= 3 && c[1] == "libraries");
  mark(VERSION_EXAMPLE, versioned && n >= 3 && c[1] == "examples");
  mark(BOARD_EXAMPLE,
       n == 5 && c[0] == "examples" && c[1] == "Tolvex" && c[4] == c[3] + ".pde");
  mark(CORE, n == 3 && c[0] == "cores");
  mark(OPTIONAL_LIBRARY, n >= 3 && c[0] == "libraries");
  mark(LIBRARY_PICTURE,
       n == 2 && c[0] == "libraries" && c[1].size() > 4 && ends(c[1], ".png"));
  mark(LIBRARY_DESCRIPTION,
       n == 2 && c[0] == "libraries" && c[1].size() > 4 && ends(c[1], ".txt"));
  mark(PAGE_IMAGE, n == 1 && LISTED(kPageImages, name));
  return rows;
}

/* The one category of a name, or -1 when it fits none or several. */
int category_of(const std::string &name) {
  unsigned rows = category_rows(name);
  for (int k = 0; k < CATEGORY_COUNT; k++)
    if (rows == 1u << k) return k;
  return -1;
}

/* The install order, as groups of categories in table order. The
** release trees' categories other than the WINDOWS tree follow one
** another release by release inside their group; each WINDOWS tree is
** its release's manifest, classes, criteria and locations, tree after
** tree. */
struct Group {
  unsigned categories;
  bool per_release;
};

#define ONLY(k) (1u << (k))

const Group kOrder[] = {
    {ONLY(TOOL), false},
    {ONLY(INF), false},
    {ONLY(IDE_SOURCE), true},
    {ONLY(KEYWORDS), true},
    {ONLY(MANIFEST) | ONLY(CLASS_FILE) | ONLY(CRITERIA) | ONLY(LOCATIONS), true},
    {ONLY(VERSION_LIBRARY), true},
    {ONLY(VERSION_EXAMPLE), true},
    {ONLY(BOARD_EXAMPLE), false},
    {ONLY(CORE), false},
    {ONLY(OPTIONAL_LIBRARY) | ONLY(LIBRARY_PICTURE) | ONLY(LIBRARY_DESCRIPTION), false},
    {ONLY(PAGE_IMAGE), false},
    {ONLY(BOARD_LIST), true},
};
const int kGroupCount = sizeof kOrder / sizeof *kOrder;

int group_of(int category) {
  for (int g = 0; g < kGroupCount; g++)
    if (kOrder[g].categories & ONLY(category)) return g;
  return -1;
}

/* Where an entry of category k and release v (-1: none) may stand: the
** install order is the order of these keys. Inside a WINDOWS tree the
** manifest comes first and the criteria and locations last. */
long order_key(int k, int v) {
  int g = group_of(k);
  int inside = k == MANIFEST ? 0 : k == CLASS_FILE ? 1 : k == CRITERIA ? 2 : k == LOCATIONS ? 3 : 0;
  return ((long)g * 1000 + (kOrder[g].per_release ? v + 1 : 0)) * 4 + inside;
}

/* ---- the shipped payload, counted --------------------------------------- */

/* Checksum and size of the stock Base.class and Editor.class in the
** release's lib/pde.jar, and the empty lines that close its criteria. */
struct Stock {
  unsigned long base_sum, base_size, editor_sum, editor_size;
  size_t empty_lines;
};

/* The one table of what the shipped payload holds: per category the
** entries of no release (the first row) and of each release's tree.
** Every index range of the install order follows from these counts and
** kOrder; a release of the payload that no row names is checked by the
** rules alone. */
struct Shipped {
  const char *release; /* "": the entries of no release */
  int count[CATEGORY_COUNT];
  Stock stock;
};

const Shipped kShipped[] = {
    /*            tool inf src kw man class crit loc vlib vex bex core olib pic txt img boards */
    {"",        {6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 25, 74, 218, 12, 21, 4, 0}, {}},
    {"0022",    {0, 0, 8, 1, 1, 95, 1, 1, 40, 3, 0, 0, 0, 0, 0, 0, 1},
     {2140901068ul, 37991, 128901874ul, 38274, 1}},
    {"1.0-rc1", {0, 0, 8, 1, 1, 98, 1, 1, 10, 3, 0, 0, 0, 0, 0, 0, 1},
     {905554177ul, 38379, 1658854732ul, 38988, 1}},
    {"1.0-rc2", {0, 0, 9, 1, 1, 98, 1, 1, 10, 3, 0, 0, 0, 0, 0, 0, 1},
     {2663511420ul, 38314, 1658854732ul, 38988, 2}},
};

/* The row of release v (-1: the entries of no release), or null. */
const Shipped *shipped_row(int v) {
  for (const Shipped &row : kShipped)
    if ((v < 0 && row.release[0] == '\0') || (v >= 0 && kReleases[v] == row.release))
      return &row;
  return nullptr;
}

int row_total(const Shipped &row) {
  int n = 0;
  for (int c : row.count) n += c;
  return n;
}

/* First index of category k's group in the table: the entries of every
** earlier group. */
int group_start(int k) {
  int g = group_of(k), start = 0;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int c = category_of(name_at(i));
    if (c >= 0 && group_of(c) < g) start++;
  }
  return start;
}

/* ---- helpers for the checks ------------------------------------------- */

bool is_png(int i) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return i >= 0 && payload_size[i] >= 8 && memcmp(payload_data[i], sig, 8) == 0;
}

/* The library a "libraries/" name belongs to: the first component after
** it, without the extension for pictures and descriptions. */
std::string library_of(const std::string &name) {
  std::string rest = name.substr(10);
  size_t slash = rest.find('/');
  if (slash != std::string::npos) return rest.substr(0, slash);
  size_t dot = rest.rfind('.');
  return dot == std::string::npos ? rest : rest.substr(0, dot);
}

struct Cksum {
  bool ok;
  unsigned long sum, size;
};

/* What the coreutils cksum utility gave for each class file of the
** payload, and for the standard check input, when the test was built. */
struct CksumRow {
  const char *name;
  unsigned long sum, size;
};
const CksumRow coreutils_rows[] = {
#include "payload_cksums.inc"
};

Cksum coreutils_cksum(const char *name) {
  for (const CksumRow &row : coreutils_rows)
    if (strcmp(row.name, name) == 0) return {true, row.sum, row.size};
  return {false, 0, 0};
}

/* ---- names ------------------------------------------------------------ */

/* 761 in the shipped table: the rows of kShipped, and the entries of any
** release they do not name. */
TEST(PayloadNames, TableHasTheShippedCount) {
  int expected = 0;
  for (const Shipped &row : kShipped) expected += row_total(row);
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int v = version_of(name_at(i));
    if (v >= 0 && !shipped_row(v)) expected++;
  }
  EXPECT_EQ(PAYLOAD_COUNT, expected);
}

TEST(PayloadNames, NamesAreUnique) {
  std::set<std::string> seen;
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    EXPECT_TRUE(seen.insert(name_at(i)).second) << "duplicate " << name_at(i);
}

TEST(PayloadNames, NamesArePlainRelativePaths) {
  static const char allowed[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $+-._/";
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string n = name_at(i);
    SCOPED_TRACE(n);
    ASSERT_FALSE(n.empty());
    EXPECT_NE(n[0], '/');
    EXPECT_NE(n.back(), '/');
    EXPECT_EQ(n.find('\\'), std::string::npos);
    EXPECT_EQ(n.find_first_not_of(allowed), std::string::npos);
    EXPECT_LE(n.size(), 116u);
    std::vector<std::string> parts = split(n, '/');
    EXPECT_LE(parts.size(), 6u);
    for (const std::string &p : parts) {
      EXPECT_FALSE(p.empty());
      EXPECT_NE(p, ".");
      EXPECT_NE(p, "..");
    }
  }
}

TEST(PayloadNames, OnlyVersionTreesBeginWithADigit) {
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string n = name_at(i);
    if (n[0] >= '0' && n[0] <= '9') {
      EXPECT_GE(version_of(n), 0) << n << " is in no supported version tree";
    }
  }
}

/* ---- the naming scheme and the install order -------------------------- */

TEST(PayloadLayout, EveryNameIsInExactlyOneCategory) {
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    EXPECT_GE(category_of(name_at(i)), 0) << i << " " << name_at(i) << " fits rows 0x"
                                          << std::hex << category_rows(name_at(i));
}

TEST(PayloadLayout, CategoriesFollowTheInstallOrder) {
  long last = -1;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string n = name_at(i);
    int k = category_of(n);
    if (k < 0) continue; /* reported by EveryNameIsInExactlyOneCategory */
    long key = order_key(k, version_of(n));
    EXPECT_GE(key, last) << i << " " << n << " (" << kCategoryNames[k]
                         << ") comes after a later category or release";
    last = key > last ? key : last;
  }
}

/* Each release and the entries of no release hold the shipped count of
** every category; a shipped release is not missing. */
TEST(PayloadLayout, CategoryCountsAreTheShippedOnes) {
  std::vector<std::vector<int>> count(kReleaseCount + 1, std::vector<int>(CATEGORY_COUNT));
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int k = category_of(name_at(i));
    if (k >= 0) count[version_of(name_at(i)) + 1][k]++;
  }
  for (int v = -1; v < kReleaseCount; v++) {
    const Shipped *row = shipped_row(v);
    std::string who = v < 0 ? "the entries of no release" : "release " + kReleases[v];
    if (!row) {
      RecordProperty("unlisted_release", kReleases[v]);
      continue;
    }
    for (int k = 0; k < CATEGORY_COUNT; k++)
      EXPECT_EQ(count[v + 1][k], row->count[k]) << kCategoryNames[k] << " of " << who;
  }
  for (const Shipped &row : kShipped) {
    if (row.release[0] == '\0') continue;
    EXPECT_NE(std::find(kReleases.begin(), kReleases.end(), row.release), kReleases.end())
        << "the payload lacks release " << row.release;
  }
}

/* Every release tree has a manifest, criteria, locations, keywords and
** a board list, one of each. */
TEST(PayloadLayout, EveryReleaseHasItsControlFiles) {
  ASSERT_GT(kReleaseCount, 0);
  for (int v = 0; v < kReleaseCount; v++) {
    int seen[CATEGORY_COUNT] = {};
    for (int i = 0; i < PAYLOAD_COUNT; i++)
      if (version_of(name_at(i)) == v && category_of(name_at(i)) >= 0)
        seen[category_of(name_at(i))]++;
    for (int k : {MANIFEST, CRITERIA, LOCATIONS, KEYWORDS, BOARD_LIST})
      EXPECT_EQ(seen[k], 1) << kCategoryNames[k] << " of " << kReleases[v];
  }
}

TEST(PayloadLayout, WindowsTreesOpenWithTheManifestAndCloseWithControlFiles) {
  for (int v = 0; v < kReleaseCount; v++) {
    SCOPED_TRACE(kReleases[v]);
    std::string windows = kReleases[v] + "/WINDOWS/";
    int first = -1, last = -1;
    for (int i = 0; i < PAYLOAD_COUNT; i++)
      if (begins(name_at(i), windows)) {
        if (first < 0) first = i;
        EXPECT_EQ(last, first < i ? i - 1 : -1) << "the WINDOWS tree is split at " << i;
        last = i;
      }
    ASSERT_GE(first, 0);
    ASSERT_GE(last - first, 2);
    EXPECT_EQ(name_at(first), windows + "META-INF/MANIFEST.MF");
    EXPECT_EQ(name_at(last - 1), windows + "directory_criteria.txt");
    EXPECT_EQ(name_at(last), windows + "locations.txt");
  }
}

TEST(PayloadLayout, ToolsComeFirstInTheirOrderThenTheInf) {
  for (int i = 0; i < TOOL_NAME_COUNT; i++) EXPECT_EQ(name_at(i), TOOL_NAMES[i]);
  EXPECT_EQ(name_at(TOOL_NAME_COUNT), "cdc_acm_class.inf");
}

TEST(PayloadLayout, BoardListsComeLast) {
  for (int v = 0; v < kReleaseCount; v++)
    EXPECT_EQ(name_at(PAYLOAD_COUNT - kReleaseCount + v), kReleases[v] + "/boards.txt");
}

TEST(PayloadLayout, CoresAreTheMainCoreAndSixSmallerOnes) {
  std::vector<std::string> order;
  std::vector<int> files;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string n = name_at(i);
    if (category_of(n) != CORE) continue;
    std::string core = split(n, '/')[1];
    if (order.empty() || order.back() != core) {
      for (const std::string &seen : order)
        EXPECT_NE(seen, core) << "core " << core << " is not contiguous";
      order.push_back(core);
      files.push_back(0);
    }
    files.back()++;
  }
  ASSERT_EQ(order.size(), 7u);
  for (size_t c = 0; c < order.size(); c++) {
    if (order[c] == "tolvex")
      EXPECT_EQ(files[c], 39);
    else
      EXPECT_TRUE(files[c] >= 5 && files[c] <= 8) << order[c] << ": " << files[c];
  }
}

TEST(PayloadLayout, CoresCarryAnObsoleteFileMarker) {
  int markers = 0;
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (category_of(name_at(i)) == CORE &&
        bytes_at(i) == std::string(OBSOLETE_MARKER "\n"))
      markers++;
  EXPECT_GE(markers, 1);
}

TEST(PayloadLayout, ClassFilesStartWithTheClassMagic) {
  static const unsigned char magic[4] = {0xCA, 0xFE, 0xBA, 0xBE};
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (category_of(name_at(i)) == CLASS_FILE) {
      EXPECT_TRUE(payload_size[i] > 4 && memcmp(payload_data[i], magic, 4) == 0)
          << name_at(i);
    }
}

TEST(PayloadLayout, NamedEntriesExist) {
  static const char *const names[] = {
      "libraries/Metro/version 2.3",
      "libraries/DmxSimple/release notes.txt",
      "libraries/DmxSimple/examples/FadeUp/FadeUp.pde",
      "libraries/OneWire/OneWire.cpp",
      "libraries/Tlc5940/examples/BasicAnimations/AnimationCreator.java",
      "libraries/Keypad/Keypad/keywords.txt",
      "libraries/x10.txt",
      "libraries/Tlc5940.txt",
      "libraries/DogLcd.txt",
      "1.0-rc2/Compiler.java",
      "0022/Base.java",
      "1.0-rc2/libraries/Bounce/Bounce.cpp",
      "1.0-rc2/examples/1.Basics/Blink/Blink.pde",
      "examples/Tolvex/Tutorial1/Blink/Blink.pde",
      "cores/tolvex/HardwareSerial.cpp",
  };
  for (const char *n : names) EXPECT_GE(payload_find(n), 0) << n;
  static const char *const per_version[] = {
      "/WINDOWS/processing/app/Base.class",
      "/WINDOWS/processing/app/Editor.class",
      "/WINDOWS/processing/app/debug/Compiler.class",
      "/WINDOWS/processing/app/Base$10.class",
      "/WINDOWS/META-INF/MANIFEST.MF",
      "/keywords.txt",
  };
  for (const std::string &ver : kReleases)
    for (const char *suffix : per_version) {
      std::string n = ver + suffix;
      EXPECT_GE(payload_find(n.c_str()), 0) << n;
    }
}

TEST(PayloadLayout, MetroVersionEntryIsTheOnlyEmptyOne) {
  int metro = payload_find("libraries/Metro/version 2.3");
  ASSERT_GE(metro, 0);
  EXPECT_EQ(payload_size[metro], 0u);
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (i != metro) {
      EXPECT_GT(payload_size[i], 0u) << name_at(i);
    }
}

/* ---- libraries, pictures and descriptions ----------------------------- */

TEST(PayloadLibraries, LibrariesAppearInCaseInsensitiveOrder) {
  std::vector<std::string> order;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string n = name_at(i);
    if (category_of(n) != OPTIONAL_LIBRARY) continue;
    std::string lib = library_of(n);
    bool seen = false;
    for (const std::string &s : order) seen = seen || s == lib;
    if (!seen) order.push_back(lib);
  }
  std::vector<std::string> expected(std::begin(kLibraries), std::end(kLibraries));
  EXPECT_EQ(order, expected);
  for (size_t i = 1; i < order.size(); i++)
    EXPECT_LT(strcasecmp(order[i - 1].c_str(), order[i].c_str()), 0)
        << order[i - 1] << " before " << order[i];
}

TEST(PayloadLibraries, EachLibraryKeepsOneStretch) {
  /* Files, picture and description of one library are contiguous, which
  ** keeps the library page's one-entry lookup cache effective. */
  std::vector<std::string> stretches;
  const unsigned library_group = kOrder[group_of(OPTIONAL_LIBRARY)].categories;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int k = category_of(name_at(i));
    if (k < 0 || !(library_group & ONLY(k))) continue;
    std::string lib = library_of(name_at(i));
    if (!stretches.empty() && stretches.back() == lib) continue;
    for (const std::string &s : stretches)
      EXPECT_NE(s, lib) << "library " << lib << " is split at " << i;
    stretches.push_back(lib);
  }
  EXPECT_EQ(stretches.size(), 24u);
}

TEST(PayloadLibraries, PicturesAndDescriptionsAreThoseListed) {
  for (const char *lib : kLibraries) {
    std::string png = std::string("libraries/") + lib + ".png";
    std::string txt = std::string("libraries/") + lib + ".txt";
    int p = payload_find(png.c_str()), t = payload_find(txt.c_str());
    if (LISTED(kPictured, lib))
      EXPECT_TRUE(is_png(p)) << png << " missing or not a PNG";
    else
      EXPECT_EQ(p, -1) << png;
    if (LISTED(kUndescribed, lib)) {
      EXPECT_EQ(t, -1) << txt;
      continue;
    }
    ASSERT_GE(t, 0) << txt;
    EXPECT_GT(payload_size[t], 0u) << txt;
    EXPECT_LT(payload_size[t], 1023u) << txt << " would be cut on the page";
    for (unsigned char c : bytes_at(t))
      EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f))
          << txt << " holds byte " << (int)c;
  }
}

TEST(PayloadLibraries, PageImagesFollowTheLibraries) {
  int first = group_start(PAGE_IMAGE);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(name_at(first + i), kPageImages[i]);
    EXPECT_TRUE(is_png(first + i)) << kPageImages[i] << " is not a PNG";
  }
}

/* ---- control files ---------------------------------------------------- */

const char *const kCriteriaLines[] = {
    "file:arduino.exe",
    "file:rxtxSerial.dll",
    "file:cygwin1.dll",
    "file:lib/core.jar",
    "file:lib/RXTXcomm.jar",
    "file:lib/core.jar",
    "file:lib/keywords.txt",
    "file:hardware/arduino/boards.txt",
    "dir:hardware/arduino/cores",
    "dir:libraries",
    "dir:hardware/tools/avr/bin",
    "dir:reference",
    "dir:examples",
};

struct ZipCksum {
  bool ok;
  unsigned long sum1, size1, sum2, size2;
  std::string jar, entry;
};

ZipCksum parse_zipcksum(const std::string &line) {
  ZipCksum z = {false, 0, 0, 0, 0, "", ""};
  char jar[256], entry[256];
  int used = 0;
  if (sscanf(line.c_str(), "zipcksum:%255s %lu %lu %lu %lu %n", jar, &z.sum1, &z.size1,
             &z.sum2, &z.size2, &used) != 5 ||
      used == 0)
    return z;
  snprintf(entry, sizeof entry, "%s", line.c_str() + used);
  z.jar = jar;
  z.entry = entry;
  z.ok = true;
  return z;
}

int criteria_index(int v) {
  return payload_find((kReleases[v] + "/WINDOWS/directory_criteria.txt").c_str());
}

TEST(PayloadControlFiles, CriteriaHoldTheReleaseTests) {
  for (int v = 0; v < kReleaseCount; v++) {
    SCOPED_TRACE(kReleases[v]);
    int c = criteria_index(v);
    ASSERT_GE(c, 0);
    std::string text = bytes_at(c);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::vector<std::string> lines = split(text, '\n');
    /* 15 tests, the closing empty lines, and "" after the last LF. */
    const Shipped *row = shipped_row(v);
    if (row) {
      ASSERT_EQ(lines.size(), 15 + row->stock.empty_lines + 1);
    } else {
      ASSERT_GE(lines.size(), 16u);
    }
    for (int l = 0; l < 13; l++)
      EXPECT_EQ(lines[l], kCriteriaLines[l]) << "line " << l + 1;
    for (size_t l = 15; l < lines.size(); l++)
      EXPECT_EQ(lines[l], "") << "line " << l + 1;
    ZipCksum base = parse_zipcksum(lines[13]), editor = parse_zipcksum(lines[14]);
    ASSERT_TRUE(base.ok) << lines[13];
    ASSERT_TRUE(editor.ok) << lines[14];
    EXPECT_EQ(base.jar, "lib/pde.jar");
    EXPECT_EQ(editor.jar, "lib/pde.jar");
    EXPECT_EQ(base.entry, "processing/app/Base.class");
    EXPECT_EQ(editor.entry, "processing/app/Editor.class");
    if (!row) continue; /* a release the table does not know */
    EXPECT_EQ(base.sum1, row->stock.base_sum);
    EXPECT_EQ(base.size1, row->stock.base_size);
    EXPECT_EQ(editor.sum1, row->stock.editor_sum);
    EXPECT_EQ(editor.size1, row->stock.editor_size);
  }
}

TEST(PayloadControlFiles, CksumUtilityGivesTheKnownCheck) {
  /* The standard check value of POSIX cksum, so that the comparison
  ** below rests on a working utility. */
  Cksum r = coreutils_cksum("(check)");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.sum, 930766865ul);
  EXPECT_EQ(r.size, 9ul);
}

TEST(PayloadControlFiles, CriteriaKnowThePayloadsOwnClasses) {
  for (int v = 0; v < kReleaseCount; v++) {
    SCOPED_TRACE(kReleases[v]);
    int c = criteria_index(v);
    ASSERT_GE(c, 0);
    std::vector<std::string> lines = split(bytes_at(c), '\n');
    ASSERT_GE(lines.size(), 15u);
    for (int l = 13; l < 15; l++) {
      ZipCksum z = parse_zipcksum(lines[l]);
      ASSERT_TRUE(z.ok) << lines[l];
      std::string cls = kReleases[v] + "/WINDOWS/" + z.entry;
      int i = payload_find(cls.c_str());
      ASSERT_GE(i, 0) << cls;
      Cksum r = coreutils_cksum(cls.c_str());
      ASSERT_TRUE(r.ok) << "cksum failed for " << cls;
      EXPECT_EQ(z.sum2, r.sum) << cls;
      EXPECT_EQ(z.size2, r.size) << cls;
      EXPECT_EQ(z.size2, (unsigned long)payload_size[i]) << cls;
    }
  }
}

/* A file of the tree the table was generated from. */
std::string tree_text(const std::string &name) {
  std::ifstream in(std::string(TOLVEX_TEST_PAYLOAD_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PayloadControlFiles, LocationsAreTheSameForEveryVersion) {
  for (const std::string &ver : kReleases) {
    std::string n = ver + "/WINDOWS/locations.txt";
    int i = payload_find(n.c_str());
    ASSERT_GE(i, 0) << n;
    EXPECT_EQ(payload_size[i], 457u) << n;
    EXPECT_EQ(bytes_at(i), tree_text(kReleases[0] + "/WINDOWS/locations.txt")) << n;
  }
}

TEST(PayloadControlFiles, EveryLocationKeyFirstOccursAtItsOwnEntry) {
  /* The lookup takes a key's first occurrence anywhere in the text, so
  ** no key may appear earlier, in a comment or inside a longer key. */
  static const char *const keys[] = {
      "TOOL_SUBDIR",     "LIBRARY_SUBDIR", "CORES_SUBDIR",    "KEYWORDS_SUBDIR",
      "EXAMPLES_SUBDIR", "BOARDS_SUBDIR",  "ARDUINO_JAR_FILE"};
  int i = payload_find((kReleases.back() + "/WINDOWS/locations.txt").c_str());
  ASSERT_GE(i, 0);
  std::string text = bytes_at(i);
  for (const char *key : keys) {
    size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_TRUE(at == 0 || text[at - 1] == '\n') << key << " first occurs inside a line";
    size_t value = text.find_first_not_of("\t ", at + strlen(key));
    ASSERT_NE(value, std::string::npos) << key;
    EXPECT_EQ(text[value], '"') << key;
  }
}

TEST(PayloadControlFiles, BoardListsHoldOnlyTheFamilysBoards) {
  for (const std::string &ver : kReleases) {
    SCOPED_TRACE(ver);
    int i = payload_find((ver + "/boards.txt").c_str());
    ASSERT_GE(i, 0);
    std::string text = bytes_at(i);
    EXPECT_EQ(text.find('\r'), std::string::npos) << "board lists use LF";
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    int names = 0, empty = 0, menu = 0;
    for (const std::string &line : split(text.substr(0, text.size() - 1), '\n')) {
      if (line.empty()) {
        empty++;
        continue;
      }
      if (line == "menu.usb=USB Type") {
        menu++;
        continue;
      }
      if (line[0] == '#') {
        EXPECT_FALSE(begins(line, "#tolvex")) << line;
        continue;
      }
      EXPECT_TRUE(begins(line, "tolvex")) << line;
      if (begins(line, "tolvex") && line.find(".name=") != std::string::npos &&
          line.find('.') == line.find(".name="))
        names++;
    }
    EXPECT_EQ(menu, 1);
    EXPECT_GT(empty, 0);
    EXPECT_GE(names, 2);
  }
}

/* The text after '=' of each line of an INF section. */
std::vector<std::string> inf_section_values(const std::string &inf,
                                            const std::string &section) {
  std::vector<std::string> values;
  bool inside = false;
  for (std::string line : split(inf, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + section + "]";
      continue;
    }
    size_t eq = line.find('=');
    if (inside && eq != std::string::npos && line[0] != ';')
      values.push_back(line.substr(eq + 1));
  }
  return values;
}

TEST(PayloadControlFiles, InfBindsTheUsbSerialDriverToCdcAcm) {
  int i = payload_find("cdc_acm_class.inf");
  ASSERT_EQ(i, group_start(INF));
  std::string inf = bytes_at(i);
  for (size_t p = 0; p < inf.size(); p++) {
    bool lf_ok = inf[p] != '\n' || (p > 0 && inf[p - 1] == '\r');
    bool cr_ok = inf[p] != '\r' || (p + 1 < inf.size() && inf[p + 1] == '\n');
    EXPECT_TRUE(lf_ok) << "bare LF at " << p;
    EXPECT_TRUE(cr_ok) << "bare CR at " << p;
  }
  std::string version;
  for (const std::string &v : inf_section_values(inf, "Version")) version += v + ";";
  EXPECT_NE(version.find("\"$Windows NT$\";"), std::string::npos) << version;
  EXPECT_NE(version.find("Ports;"), std::string::npos) << version;
  EXPECT_NE(version.find("{4D36E978-E325-11CE-BFC1-08002BE10318};"), std::string::npos)
      << version;
  EXPECT_NE(inf.find("\r\nProvider="), std::string::npos);
  EXPECT_NE(inf.find("\r\nDriverVer="), std::string::npos);
  std::vector<std::string> devices = inf_section_values(inf, "DeviceList");
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(devices[0], "DriverInstall,USB\\Class_02&SubClass_02&Prot_01");
  EXPECT_NE(inf.find("usbser.sys"), std::string::npos);
  /* It is the only INF of the payload. */
  for (int k = 0; k < PAYLOAD_COUNT; k++)
    if (k != i) {
      EXPECT_FALSE(ends(name_at(k), ".inf")) << name_at(k);
    }
}

/* ---- the table and its tree ------------------------------------------- */

TEST(PayloadTree, TableHoldsTheTreesFilesByteForByte) {
  namespace fs = std::filesystem;
  fs::path root = TOLVEX_TEST_PAYLOAD_DIR;
  int files = 0;
  for (const fs::directory_entry &e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    files++;
    std::string name = e.path().lexically_relative(root).generic_string();
    int i = payload_find(name.c_str());
    ASSERT_GE(i, 0) << name << " is not in the table";
    std::ifstream in(e.path(), std::ios::binary);
    std::string disk((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
    EXPECT_EQ(disk.size(), payload_size[i]) << name;
    EXPECT_TRUE(disk == bytes_at(i)) << name << " differs from its entry";
  }
  EXPECT_EQ(files, PAYLOAD_COUNT);
}

struct FindCase {
  const char *name;
  int index;
};

TEST(PayloadFind, FindsExactNamesOnly) {
  const std::string last_boards = kReleases.back() + "/boards.txt";
  const FindCase cases[] = {
      {"final.png", group_start(PAGE_IMAGE)}, /* 754 in the shipped table */
      {"Final.png", -1},                      /* case matters */
      {"libraries/DogLcd", -1},               /* a prefix of other names */
      {"", -1},
      {"tolvex.exe", 0},
      {last_boards.c_str(), PAYLOAD_COUNT - 1},
      {"final.png/", -1},
      {"/final.png", -1},
  };
  for (const FindCase &c : cases)
    EXPECT_EQ(payload_find(c.name), c.index) << "\"" << c.name << "\"";
  /* A name with a space is found like any other, at its own index. */
  int metro = payload_find("libraries/Metro/version 2.3");
  ASSERT_GE(metro, 0);
  EXPECT_EQ(name_at(metro), "libraries/Metro/version 2.3");
}

}  // namespace
