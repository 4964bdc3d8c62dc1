/*
** Whole installations of the shipped payload, one per release, into
** fixture IDE folders built by make_fixture_ide: every entry lands where
** the naming scheme says and nothing else changes; faults stop the run
** with the right message; a full disk and a run killed at many points
** leave the jar opening with the stock classes or all the release's
** classes, and the board list old or new.
*/
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#ifndef _WIN32
#include <sys/mount.h> /* the full disk: a tmpfs of its own */
#include <sys/wait.h>  /* killed runs: a child process */
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "core.h"
#include "detect.h"
#include "install.h"
#include "install_int.h"
#include "payload_names.h"
#include "payload_releases.h"
#include "test_install_support.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const char kOldBoards[] = "user.name=Mine\r\ntolvex1.name=Old\r\n";
const char kKeptBoards[] = "user.name=Mine\r\n";
const char *const kTicked[] = {"DmxSimple", "Metro", "Tlc5940"};

bool starts(const std::string &s, const std::string &prefix) { return s.rfind(prefix, 0) == 0; }

/* A temporary file of the installer's naming (TEMP_NAME, or an entry's
** own while it waits for the end of the run), its lock file, or a
** temporary jar of the kind libzip makes. */
bool is_leftover(const std::string &rel) {
  size_t slash = rel.rfind('/');
  std::string last = slash == std::string::npos ? rel : rel.substr(slash + 1);
  bool own = last.size() == PENDING_TEMP_SIZE - 1 && starts(last, "tolvexkit.");
  return own || last == TEMP_NAME || last == LOCK_NAME || starts(rel, "lib/pde.jar.");
}

/* What a whole installation of a release does, worked out from the
** payload's naming scheme and the shipped locations. */
struct Plan {
  std::map<std::string, int> files;   /* destination -> payload index */
  std::map<std::string, int> classes; /* jar entry -> payload index */
  std::set<std::string> removed;      /* obsolete core files */
  int boards = -1;
};

/* Every optional library of the payload, as if all were ticked. */
std::set<std::string> every_library() {
  std::set<std::string> all;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string n = payload_name[i];
    size_t slash = n.find('/', 10);
    if (starts(n, "libraries/") && slash != std::string::npos) all.insert(n.substr(10, slash - 10));
  }
  return all;
}

Plan plan_for(const std::string &v,
              const std::set<std::string> &ticked = std::set<std::string>(std::begin(kTicked),
                                                                          std::end(kTicked))) {
  Plan p;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string n = payload_name[i];
    size_t slash = n.find('/');
    if (slash == std::string::npos) {
      if (ends_with(n.c_str(), ".exe")) p.files["hardware/tools/avr/bin/" + n] = i;
    } else if (isdigit((unsigned char)n[0])) {
      if (n.substr(0, slash) != v) continue;
      std::string r = n.substr(slash + 1);
      if (r == "boards.txt") p.boards = i;
      else if (ends_with(r.c_str(), ".java")) p.files["src/" + r] = i;
      else if (r == "keywords.txt") p.files["lib/keywords.txt"] = i;
      else if (starts(r, "WINDOWS/")) {
        if (ends_with(r.c_str(), ".class")) p.classes[r.substr(8)] = i;
      } else if (starts(r, "libraries/") || starts(r, "examples/")) p.files[r] = i;
    } else if (starts(n, "cores/")) {
      std::string dest = "hardware/tolvex/cores/" + n.substr(6);
      if (payload_size[i] == OBSOLETE_ENTRY_SIZE &&
          memcmp(payload_data[i], OBSOLETE_MARKER, OBSOLETE_MARKER_LENGTH) == 0)
        p.removed.insert(dest);
      else p.files[dest] = i;
    } else if (starts(n, "examples/")) {
      p.files[n] = i;
    } else if (starts(n, "libraries/")) {
      std::string rest = n.substr(10);
      size_t s = rest.find('/');
      if (s != std::string::npos && ticked.count(rest.substr(0, s))) p.files[n] = i;
    }
  }
  return p;
}

/* Folders of a relative file path, "a/", "a/b/", ... */
std::vector<std::string> folders_of(const std::string &path) {
  std::vector<std::string> f;
  for (size_t i = path.find('/'); i != std::string::npos; i = path.find('/', i + 1))
    f.push_back(path.substr(0, i + 1));
  return f;
}

std::string make_ide(const std::string &version, const std::string &dest) {
  return copy_fixture_ide(version, "stock", dest) ? std::string()
                                                  : "cannot copy the fixture folder to " + dest;
}

/* Prepares a fixture IDE: a user board list with an old family line, and
** the core files an earlier installation left that the payload marks as
** obsolete. */
std::string prepare_ide(const std::string &version, const std::string &dir) {
  std::string failed = make_ide(version, dir);
  if (!failed.empty()) return failed;
  write_file(dir + "hardware/tolvex/boards.txt", kOldBoards);
  for (const std::string &old : plan_for(version).removed) write_file(dir + old, "old core file\n");
  return std::string();
}

/* The jar is whole (unzip agrees) and holds either the stock entries or
** the stock entries with every class of the release: never some classes
** of the release beside old ones. */
void expect_jar_stock_or_patched(const std::string &jar,
                                 const std::map<std::string, std::string> &stock,
                                 const Plan &plan) {
  bool ok = false;
  std::map<std::string, std::string> now = jar_entries(jar, &ok);
  ASSERT_TRUE(ok) << "the jar does not open";
  EXPECT_TRUE(unzip_test_ok(jar));
  std::map<std::string, std::string> patched = stock;
  for (const auto &c : plan.classes) patched[c.first] = payload_bytes(c.second);
  EXPECT_TRUE(now == stock || now == patched) << "the jar holds part of the release's classes";
  EXPECT_EQ(jar_names(jar).size(), now.size()) << "an entry name occurs twice";
}

void expect_boards_old_or_new(const std::string &dir, const Plan &plan) {
  std::string list = read_file(dir + "hardware/tolvex/boards.txt");
  std::string merged = kKeptBoards + payload_bytes(plan.boards);
  EXPECT_TRUE(list == kOldBoards || list == merged) << "board list is neither old nor new:\n" << list;
}

/* Runs install_entry over the whole table; the index that failed, or -1. */
int install_all(const std::string &dir) {
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (install_entry(dir.c_str(), i) != 0) return i;
  return -1;
}

class WholeInstall : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    version = GetParam();
    dir = tmp / "Arduino/";
    ASSERT_EQ(prepare_ide(version, dir), "");
    ASSERT_EQ(detect_version(dir.c_str()), 1);
    ASSERT_EQ(std::string(version_prefix), version);
    plan = plan_for(version);
    ASSERT_GE(plan.boards, 0);
    ASSERT_GT(plan.classes.size(), 90u);
    ASSERT_FALSE(plan.removed.empty());
    selected_libraries = std::set<std::string>(std::begin(kTicked), std::end(kTicked));
    jar = dir + "lib/pde.jar";
    bool ok = false;
    stock = jar_entries(jar, &ok);
    ASSERT_TRUE(ok);
  }

  TempDir tmp;
  std::string version, dir, jar;
  Plan plan;
  std::map<std::string, std::string> stock;
};

TEST_P(WholeInstall, EveryEntryLandsWhereItBelongsAndNothingElseChanges) {
  std::vector<std::string> before = tree_list(dir);
  std::map<std::string, std::string> old_files = tree_files(dir);
  ASSERT_EQ(install_all(dir), -1) << last_error_text;

  std::set<std::string> want(before.begin(), before.end());
  for (const std::string &r : plan.removed) want.erase(r);
  for (const auto &f : plan.files) {
    want.insert(f.first);
    for (const std::string &folder : folders_of(f.first)) want.insert(folder);
  }
  std::vector<std::string> after = tree_list(dir);
  EXPECT_EQ(after, std::vector<std::string>(want.begin(), want.end()));

  for (const auto &f : plan.files)
    EXPECT_EQ(read_file(dir + f.first), payload_bytes(f.second)) << f.first;
  for (const auto &f : old_files) {
    if (plan.files.count(f.first) || plan.removed.count(f.first) || f.first == "lib/pde.jar" ||
        f.first == "hardware/tolvex/boards.txt")
      continue;
    EXPECT_EQ(read_file(dir + f.first), f.second) << f.first << " changed";
  }
  for (const char *library : {"Encoder", "OneWire", "x10", "DogLcd"})
    EXPECT_FALSE(exists(dir + "libraries/" + library)) << library;
  for (const char *library : kTicked) EXPECT_TRUE(is_dir(dir + "libraries/" + library)) << library;

  bool ok = false;
  std::map<std::string, std::string> want_jar = stock;
  for (const auto &c : plan.classes) want_jar[c.first] = payload_bytes(c.second);
  EXPECT_EQ(jar_entries(jar, &ok), want_jar);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(unzip_test_ok(jar));
  EXPECT_EQ(jar_names(jar).size(), want_jar.size());

  EXPECT_EQ(read_file(dir + "hardware/tolvex/boards.txt"), kKeptBoards + payload_bytes(plan.boards));

  ASSERT_EQ(detect_version(dir.c_str()), 1);
  EXPECT_EQ(std::string(version_prefix), version);
}

TEST_P(WholeInstall, SecondRunOverThePatchedFolderSucceeds) {
  ASSERT_EQ(install_all(dir), -1) << last_error_text;
  std::map<std::string, std::string> first = tree_files(dir);
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  ASSERT_EQ(install_all(dir), -1) << last_error_text;
  std::map<std::string, std::string> second = tree_files(dir);
  first.erase("lib/pde.jar");
  first.erase("hardware/tolvex/boards.txt");
  std::string list = second["hardware/tolvex/boards.txt"];
  second.erase("lib/pde.jar");
  second.erase("hardware/tolvex/boards.txt");
  EXPECT_EQ(second, first);
  std::string payload_list = payload_bytes(plan.boards);
  ASSERT_GE(list.size(), payload_list.size());
  EXPECT_EQ(list.substr(list.size() - payload_list.size()), payload_list);
  EXPECT_EQ(list.find("tolvex1."), list.size() - payload_list.size() + payload_list.find("tolvex1."));
  std::vector<std::string> names = jar_names(jar);
  std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(names.size(), unique.size());
  EXPECT_EQ(unique.size(), stock.size() + plan.classes.size() -
                               std::count_if(plan.classes.begin(), plan.classes.end(),
                                             [&](const std::pair<const std::string, int> &c) {
                                               return stock.count(c.first) > 0;
                                             }));
}

INSTANTIATE_TEST_SUITE_P(Releases, WholeInstall, ::testing::ValuesIn(payload_releases()));

/* Folders named with accents and in other scripts, one below another
** such: the install into each is byte for byte the install into an ASCII
** name (Windows through its wide calls, elsewhere byte-transparent). */
TEST(WholeInstallNames, FoldersNamedInAnyScriptGetTheSameFiles) {
  const char *const names[] = {
      "Caf\xC3\xA9",
      "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B",            /* Проекты */
      "\xE7\x94\xB0\xE4\xB8\xAD \xE3\x83\x97\xE3\x83\xAD",                       /* 田中 プロ */
      "Jos\xC3\xA9 \xD0\x92\xD0\xBB\xD0\xB0\xD0\xB4/Caf\xC3\xA9 \xF0\x9F\x98\x80", /* José Влад/Café 😀 */
  };
  TempDir tmp;
  selected_libraries = std::set<std::string>(std::begin(kTicked), std::end(kTicked));
  std::string reference = tmp / "Arduino/";
  ASSERT_EQ(prepare_ide("1.0-rc2", reference), "");
  ASSERT_EQ(detect_version(reference.c_str()), 1);
  ASSERT_EQ(install_all(reference), -1) << last_error_text;
  bool ok = false;
  std::map<std::string, std::string> want_jar = jar_entries(reference + "lib/pde.jar", &ok);
  ASSERT_TRUE(ok);
  std::map<std::string, std::string> want = tree_files(reference);
  want.erase("lib/pde.jar");
  ASSERT_GT(want.size(), 100u);

  for (const char *name : names) {
    std::string dir = tmp / (std::string(name) + "/arduino-1.0-rc2/");
    ASSERT_EQ(prepare_ide("1.0-rc2", dir), "") << name;
    ASSERT_EQ(detect_version(dir.c_str()), 1) << name;
    EXPECT_EQ(std::string(version_prefix), "1.0-rc2") << name;
    ASSERT_EQ(install_all(dir), -1) << name << ": " << last_error_text;
    std::map<std::string, std::string> got = tree_files(dir);
    got.erase("lib/pde.jar");
    EXPECT_TRUE(got == want) << name << ": " << got.size() << " files, " << want.size() << " wanted";
    EXPECT_EQ(jar_entries(dir + "lib/pde.jar", &ok), want_jar) << name;
    EXPECT_TRUE(ok) << name;
  }
}

/* ---- faults: the run stops at the right entry with the right message,
** and the jar and the board list stay whole ------------------------------ */

struct Fault {
  const char *what;
  std::function<void(const std::string &dir)> make;
  const char *failing;                       /* name the run stops at, or a name part */
  std::function<std::string(const std::string &dir)> message;
};

std::string text(const char *s) { return s; }

const Fault kFaults[] = {
    {"a file where a folder is needed",
     [](const std::string &d) {
       fs::remove_all(d + "hardware/tools");
       write_file(d + "hardware/tools", "in the way");
     },
     "tolvex.exe",
     [](const std::string &d) { return "Unable to create directory \"" + d + "hardware/tools/\"."; }},
    {"a folder where a file is needed",
     [](const std::string &d) { make_dirs(d + "src/Base.java/"); }, "/Base.java",
     [](const std::string &) { return text("Unable to write file \"src/Base.java\"."); }},
    {"a file where a core folder is needed",
     [](const std::string &d) {
       fs::remove_all(d + "hardware/tolvex/cores/tolvex");
       write_file(d + "hardware/tolvex/cores/tolvex", "in the way");
     },
     "cores/tolvex/",
     [](const std::string &d) {
       return "Unable to create directory \"" + d + "hardware/tolvex/cores/tolvex/\".";
     }},
    {"a corrupt jar",
     [](const std::string &d) {
       std::string jar = read_file(d + "lib/pde.jar");
       write_file(d + "lib/pde.jar", jar.substr(0, jar.size() / 2));
     },
     "/WINDOWS/",
     [](const std::string &) { return text("Unable to open file \"lib/pde.jar\": <reason>."); }},
    {"a missing jar", [](const std::string &d) { remove((d + "lib/pde.jar").c_str()); },
     "/WINDOWS/", [](const std::string &) { return text("Unable to open file \"lib/pde.jar\"."); }},
    {"a board list that cannot be replaced",
     [](const std::string &d) { make_dirs(d + "hardware/tolvex/" TEMP_NAME "/inner/"); }, "/boards.txt",
     [](const std::string &) {
       return "Unable to write \"hardware/tolvex/boards.txt\"" + system_reason_text(kFileExists);
     }},
    {"a board list that is a folder",
     [](const std::string &d) {
       remove((d + "hardware/tolvex/boards.txt").c_str());
       make_dirs(d + "hardware/tolvex/boards.txt/inner/");
     },
     "/boards.txt",
     [](const std::string &) { return text("Unable to read \"hardware/tolvex/boards.txt\"."); }},
    {"an obsolete core file that cannot be deleted",
     [](const std::string &d) {
       std::string old = d + "hardware/tolvex/cores/tolvex/pins_legacy.c";
       remove(old.c_str());
       make_dirs(old + "/inner/");
     },
     "cores/tolvex/pins_legacy.c",
     [](const std::string &) {
       return text("Unable to delete \"hardware/tolvex/cores/tolvex/pins_legacy.c\".");
     }},
};

TEST_P(WholeInstall, FaultsStopTheRunAndLeaveJarAndBoardListWhole) {
  for (const Fault &f : kFaults) {
    SCOPED_TRACE(f.what);
    TempDir fresh;
    std::string d = fresh / "Arduino/";
    ASSERT_EQ(prepare_ide(version, d), "");
    ASSERT_EQ(detect_version(d.c_str()), 1);
    f.make(d);
    bool jar_there = exists(d + "lib/pde.jar");
    std::string jar_bytes = read_file(d + "lib/pde.jar");
    set_error("%s", "stale message");
    int failed = install_all(d);
    ASSERT_GE(failed, 0) << "the run did not stop";
    std::string name = payload_name[failed];
    EXPECT_NE(name.find(f.failing), std::string::npos) << name;
    EXPECT_EQ(archive_reason_hidden(last_error_text), f.message(d)) << last_error_text;
    if (std::string(f.failing) == "/WINDOWS/") {
      /* a broken jar is left exactly as it was */
      EXPECT_EQ(exists(d + "lib/pde.jar"), jar_there);
      EXPECT_EQ(read_file(d + "lib/pde.jar"), jar_bytes);
      EXPECT_EQ(antivirus_hint, 1);
    } else {
      expect_jar_stock_or_patched(d + "lib/pde.jar", stock, plan);
    }
    if (is_file(d + "hardware/tolvex/boards.txt")) {
      EXPECT_EQ(read_file(d + "hardware/tolvex/boards.txt"), kOldBoards);
    }
  }
}

/* A folder so deep that the longest destinations no longer fit: the run
** stops at the first of them with nothing written under a cut name. */
/* The check before writing finds the path that does not fit, and too
** little room on the disk (a tmpfs of its own, below): each listed with
** its cause, nothing written, no lock file left. */
TEST_P(WholeInstall, ThePreCheckFindsAPathTooLongBeforeAnythingIsWritten) {
  std::string deep = tmp.path;
  while (deep.size() < 230) deep += "d/";
  ASSERT_EQ(prepare_ide(version, deep), "");
  ASSERT_EQ(detect_version(deep.c_str()), 1);
  ASSERT_GT(install_path_overflow(deep.c_str()), 0);
  std::vector<std::string> listed = tree_list(deep);
  std::map<std::string, std::string> before = tree_files(deep);
  EXPECT_EQ(install_begin(deep.c_str()), -1);
  ASSERT_EQ(install_problem_count, 1);
  EXPECT_EQ(install_problems[0].cause, INSTALL_CAUSE_TOO_LONG);
  char longest[PATH_SIZE];
  install_longest_path(longest, sizeof longest);
  EXPECT_EQ(std::string(install_problems[0].text),
            "Unable to write file \"" + std::string(longest) +
                "\": the path is longer than 259 characters.");
  EXPECT_STREQ(last_error_text, install_problems[0].text);
  EXPECT_EQ(tree_list(deep), listed);
  EXPECT_EQ(tree_files(deep), before);
}

TEST_P(WholeInstall, DestinationTooLongStopsTheRun) {
  std::string longest;
  for (const auto &f : plan.files)
    if (f.first.size() > longest.size()) longest = f.first;
  std::string deep = tmp.path;
  while (deep.size() + longest.size() < 262) deep += "d/";
  ASSERT_LE(deep.size() + longest.size(), 263u);
  ASSERT_EQ(prepare_ide(version, deep), "");
  ASSERT_EQ(detect_version(deep.c_str()), 1);
  int failed = install_all(deep);
  ASSERT_GE(failed, 0);
  std::string error = last_error_text;
  EXPECT_NE(error.find("\": the path is longer than 259 characters."), std::string::npos) << error;
  for (const std::string &rel : tree_list(deep)) EXPECT_LE(deep.size() + rel.size(), 259u) << rel;
  expect_jar_stock_or_patched(deep + "lib/pde.jar", stock, plan);
  EXPECT_EQ(read_file(deep + "hardware/tolvex/boards.txt"), kOldBoards);
}

/* The longest path the dispatcher names is the longest the run writes or
** deletes with every library ticked, the temporary files beside the jar
** and the board list counted. A folder that leaves just room for it
** installs everything; one character longer and the longest file no
** longer fits. */
TEST_P(WholeInstall, LongestPathIsTheLongestTheRunTouches) {
  const std::set<std::string> all = every_library();
  ASSERT_GT(all.size(), 5u);
  Plan every = plan_for(version, all);
  std::set<std::string> touched = {"lib/pde.jar", "lib/" TEMP_NAME,
                                   "hardware/tolvex/" TEMP_NAME};
  for (const auto &f : every.files) {
    char temp[PENDING_TEMP_SIZE];
    pending_temp_name(f.second, temp);
    touched.insert(f.first);
    touched.insert(f.first.substr(0, f.first.rfind('/') + 1) + temp);
  }
  touched.insert(every.removed.begin(), every.removed.end());
  size_t want = 0;
  for (const std::string &t : touched) want = std::max(want, t.size());
  char longest[PATH_SIZE];
  ASSERT_EQ(install_longest_path(longest, sizeof longest), (int)want);
  EXPECT_EQ(touched.count(longest), 1u) << longest;
  ASSERT_TRUE(every.files.count(longest)) << "the longest is a file the writer composes";

  for (int over : {0, 1}) {
    SCOPED_TRACE(over);
    std::string deep = tmp / ("fit" + std::to_string(over) + "/");
    size_t length = PATH_SIZE - 1 - want + over;
    ASSERT_LT(deep.size() + 2, length);
    deep += std::string(length - deep.size() - 1, 'e') + "/"; /* one name, under 255 */
    ASSERT_EQ(deep.size(), length);
    ASSERT_EQ(prepare_ide(version, deep), "");
    ASSERT_EQ(detect_version(deep.c_str()), 1);
    EXPECT_EQ(install_path_overflow(deep.c_str()), over);
    selected_libraries = all;
    int failed = install_all(deep);
    if (over == 0) {
      EXPECT_EQ(failed, -1) << last_error_text;
    } else {
      ASSERT_GE(failed, 0);
      EXPECT_NE(std::string(last_error_text).find("the path is longer than 259 characters"),
                std::string::npos)
          << last_error_text;
    }
  }
}

/* ---- killed runs ------------------------------------------------------ */

/* A whole run as the install page makes it: the lock, the entries, the
** end. The index that failed, or -1. */
int run_all(const std::string &dir) {
  if (install_begin(dir.c_str()) != 0) return -2;
  int failed = install_all(dir);
  install_end();
  return failed;
}

#ifndef _WIN32

/* Runs the release in a child that reports each finished entry on a
** pipe; the child is killed after `entries` reports and a delay. */
void install_and_kill(const std::string &dir, int entries, int delay_us) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    if (detect_version(dir.c_str()) != 1) _exit(2);
    if (install_begin(dir.c_str()) != 0) _exit(5);
    for (int i = 0; i < PAYLOAD_COUNT; i++) {
      if (install_entry(dir.c_str(), i) != 0) _exit(3);
      if (write(fds[1], "x", 1) != 1) _exit(4);
    }
    install_end();
    _exit(0);
  }
  close(fds[1]);
  char c;
  for (int n = 0; n < entries && read(fds[0], &c, 1) == 1; n++) {
  }
  if (delay_us > 0) usleep((useconds_t)delay_us);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
      << "the child failed on its own: " << status;
}

/* Where to kill: every tenth entry over the whole table, every third
** among the classes (the jar's rewrite comes after the last), and around
** the board list and the end. */
std::vector<int> kill_points(const Plan &plan) {
  int first_class = PAYLOAD_COUNT, last_class = 0;
  for (const auto &c : plan.classes) {
    first_class = std::min(first_class, c.second);
    last_class = std::max(last_class, c.second);
  }
  std::set<int> points = {0, 1, plan.boards - 1, plan.boards, plan.boards + 1,
                          PAYLOAD_COUNT - 1, PAYLOAD_COUNT};
  for (int i = 0; i <= PAYLOAD_COUNT; i += 10) points.insert(i);
  for (int i = first_class; i <= last_class + 2; i += 3) points.insert(i);
  return std::vector<int>(points.begin(), points.end());
}

#endif

/* Killed at over a hundred points of the run (spread over the entries,
** and by a delay inside an entry): the jar and the board list are old or
** new, the folder is still recognised, and the next run leaves no
** temporary or lock file and the tree of an uninterrupted install. The
** campaign runs without flushing (a kill loses nothing a flush would
** keep: the kernel still writes it); the order of the flushes is
** CommitOrder's. */
TEST_P(WholeInstall, KilledRunLeavesJarAndBoardListOldOrNew) {
  SKIP_ON_WINDOWS("kills a child process midway through the install (fork and kill)");
#ifndef _WIN32
  install_flush = false;
  std::string templ = tmp / "template/";
  ASSERT_EQ(prepare_ide(version, templ), "");
  std::string ref = tmp / "reference/";
  fs::copy(templ, ref, fs::copy_options::recursive);
  ASSERT_EQ(run_all(ref), -1) << last_error_text;
  std::map<std::string, std::string> once = install_view(ref);
  ASSERT_EQ(run_all(ref), -1) << last_error_text;
  EXPECT_TRUE(install_view(ref) == once) << "a second run is not byte-equal to one run";
  fs::remove_all(ref);
  std::vector<int> points = kill_points(plan);
  ASSERT_GE(points.size(), 100u);
  const int delays[] = {0, 40, 150, 400};
  int runs = 0, leftovers = 0;
  for (int point : points) {
    int delay = delays[runs % 4];
    SCOPED_TRACE("killed after " + std::to_string(point) + " entries + " + std::to_string(delay) +
                 " us");
    std::string d = tmp / ("run" + std::to_string(runs++) + "/");
    fs::copy(templ, d, fs::copy_options::recursive);
    install_and_kill(d, point, delay);
    expect_jar_stock_or_patched(d + "lib/pde.jar", stock, plan);
    expect_boards_old_or_new(d, plan);
    for (const std::string &rel : tree_list(d))
      if (is_leftover(rel)) leftovers++;
    /* The folder is still recognised, and a new run completes it. */
    ASSERT_EQ(detect_version(d.c_str()), 1);
    ASSERT_EQ(run_all(d), -1) << last_error_text;
    for (const std::string &rel : tree_list(d)) EXPECT_FALSE(is_leftover(rel)) << rel;
    std::map<std::string, std::string> view = install_view(d);
    EXPECT_TRUE(view == once) << "the tree differs from an uninterrupted install";
    fs::remove_all(d);
  }
  install_flush = true;
  RecordProperty("kills", runs);
  RecordProperty("temporary_files_left_by_the_kills", leftovers);
#endif
}

/* A folder where a file goes is found by the check before writing, which
** names it and writes nothing; once the cause is gone, the run installs
** the tree of an uninterrupted one, and a second run leaves it so. */
TEST_P(WholeInstall, AFolderWhereAFileGoesIsFoundBeforeWriting) {
  std::string ref = tmp / "reference/";
  ASSERT_EQ(prepare_ide(version, ref), "");
  ASSERT_EQ(detect_version(ref.c_str()), 1);
  ASSERT_EQ(run_all(ref), -1) << last_error_text;
  std::map<std::string, std::string> once = install_view(ref);
  ASSERT_EQ(run_all(ref), -1) << last_error_text;
  EXPECT_TRUE(install_view(ref) == once) << "a second run is not byte-equal to one run";
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  make_dirs(dir + "src/Base.java/");
  std::vector<std::string> listed = tree_list(dir);
  EXPECT_EQ(run_all(dir), -2);
  EXPECT_STREQ(last_error_text,
               "Unable to write file \"src/Base.java\": it is a folder, not a regular file.");
  EXPECT_EQ(install_cause, INSTALL_CAUSE_NOT_FILE);
  EXPECT_EQ(tree_list(dir), listed) << "written before the check";
  fs::remove_all(dir + "src/Base.java");
  EXPECT_EQ(run_all(dir), -1) << last_error_text;
  EXPECT_TRUE(install_view(dir) == once);
}

/* ---- a full disk -------------------------------------------------------- */

/* A small tmpfs of its own, in a private mount namespace when the system
** allows, so that it disappears with the test even if the test dies. */
class FullDisk : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS("a small disk of its own is a tmpfs mount");
#ifndef _WIN32
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_FALSE(tmp.path.empty());
    if (unshare(CLONE_NEWNS) == 0) mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
#endif
    version = GetParam();
    plan = plan_for(version);
    templ = tmp / "template/";
    ASSERT_EQ(prepare_ide(version, templ), "");
    bool ok = false;
    stock = jar_entries(templ + "lib/pde.jar", &ok);
    ASSERT_TRUE(ok);
    selected_libraries = std::set<std::string>(std::begin(kTicked), std::end(kTicked));
  }
  void TearDown() override {
#ifndef _WIN32
    if (mounted) umount2(disk.c_str(), MNT_DETACH);
#endif
  }
  /* Mounts a tmpfs of kb kilobytes at tmp/disk/ and copies the template
  ** to disk/Arduino/; false when the system refuses the mount. */
  bool mount_disk(int kb) {
#ifdef _WIN32
    (void)kb;
    return false;
#else
    if (mounted) umount2(disk.c_str(), MNT_DETACH);
    mounted = false;
    disk = tmp / "disk/";
    make_dirs(disk);
    std::string options = "size=" + std::to_string(kb) + "k";
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
#endif
    mounted = true;
    dir = disk + "Arduino/";
    std::error_code ec;
    fs::copy(templ, dir, fs::copy_options::recursive, ec);
    EXPECT_FALSE(ec) << "the fixture does not fit on " << kb << " KB";
    return true;
  }
  /* Fills the disk with a file until no byte more fits. */
  void fill_disk() {
    FILE *f = fopen((disk + "filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    setvbuf(f, nullptr, _IONBF, 0);
    static const char block[4096] = {0};
    while (fwrite(block, 1, sizeof block, f) == sizeof block) {
    }
    while (fwrite(block, 1, 1, f) == 1) {
    }
    fclose(f);
  }
  void expect_no_temporary_files() {
    for (const std::string &rel : tree_list(dir))
      EXPECT_FALSE(is_leftover(rel)) << rel;
  }

  TempDir tmp;
  std::string version, templ, disk, dir;
  Plan plan;
  std::map<std::string, std::string> stock;
  bool mounted = false;
};

const char *const kDiskFullMessages[] = {
    "Unable to write file \"",          "Error while writing to file \"",
    "Error after writing to file \"",   "Error closing file \"",
    "Unable to create directory \"",    "Unable to write changes to \"lib/pde.jar\", ",
    "Unable to write \"hardware/tolvex/boards.txt\".",
    "Error while writing \"hardware/tolvex/boards.txt\".",
    "Error after writing \"hardware/tolvex/boards.txt\".",
    "Error closing file \"hardware/tolvex/boards.txt\".",
};

/* The system's reason, and the cause the advice is chosen by. */
const std::string kFull = ": There is not enough space on the disk.";

bool is_disk_full_message(const std::string &m) {
  if (install_cause != INSTALL_CAUSE_NO_SPACE) return false;
  if (m.size() < kFull.size() || m.compare(m.size() - kFull.size(), kFull.size(), kFull) != 0)
    return false;
  for (const char *start : kDiskFullMessages)
    if (starts(m, start)) return true;
  return false;
}

/* Disks a little larger than the folder, so the run fills them at
** different stages: tools and sources, the jar, libraries, the end. */
TEST_P(FullDisk, InstallUntilTheDiskIsFull) {
  int template_kb = 0;
  for (const std::string &rel : tree_list(templ))
    if (rel.back() != '/') template_kb += 4 + (int)(read_file(templ + rel).size() / 1024);
  int failures = 0;
  for (int extra : {16, 64, 120, 200, 400, 700, 1100}) {
    SCOPED_TRACE(std::to_string(extra) + " KB to spare");
    if (!mount_disk(template_kb + extra)) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_EQ(detect_version(dir.c_str()), 1);
    set_error("%s", "stale message");
    int failed = install_all(dir);
    if (failed < 0) continue;
    failures++;
    std::string m = last_error_text;
    RecordProperty("full_at_" + std::to_string(extra) + "k", payload_name[failed]);
    EXPECT_TRUE(is_disk_full_message(m)) << payload_name[failed] << ": " << m;
    expect_jar_stock_or_patched(dir + "lib/pde.jar", stock, plan);
    expect_boards_old_or_new(dir, plan);
    expect_no_temporary_files();
  }
  EXPECT_GE(failures, 4);
}

/* The classes go in without touching the disk; the write of the new
** archive fails at the entry after the last class, naming the class put
** in last with its verb, and leaves the jar. */
TEST_P(FullDisk, ThePreCheckSaysTheDiskIsFullBeforeAnythingIsWritten) {
  if (!mount_disk(2048)) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  fill_disk();
  std::vector<std::string> listed = tree_list(dir);
  EXPECT_EQ(install_begin(dir.c_str()), -1);
  ASSERT_EQ(install_problem_count, 1);
  EXPECT_EQ(install_problems[0].cause, INSTALL_CAUSE_NO_SPACE);
  std::string m = install_problems[0].text;
  EXPECT_EQ(m.rfind("Not enough free space on the disk of \"" + dir + "\": the installation needs ", 0),
            0u)
      << m;
  EXPECT_NE(m.find(" KB, 0 KB are free."), std::string::npos) << m;
  EXPECT_EQ(tree_list(dir), listed);
}

/* Disks from too small to roomy, across the pre-check's boundary: every
** run the check lets start completes; the check refuses the small ones
** with the space it needs, and lets the install start within a few
** blocks of that. */
TEST_P(FullDisk, EveryRunThePreCheckLetsStartFits) {
  if (!mount_disk(4096)) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  fill_disk();
  ASSERT_EQ(install_begin(dir.c_str()), -1);
  unsigned long long needed_kb = 0;
  ASSERT_EQ(sscanf(strstr(install_problems[0].text, "needs ") ? strstr(install_problems[0].text, "needs ") : "",
                   "needs %llu KB", &needed_kb), 1)
      << install_problems[0].text;
  int template_kb = 0;
  for (const std::string &rel : tree_list(templ))
    if (rel.back() != '/') template_kb += 4 + (int)(read_file(templ + rel).size() / 1024);
  int started = 0, refused = 0;
  for (int extra = 0; extra <= (int)needed_kb + 256; extra += 32) {
    SCOPED_TRACE(std::to_string(extra) + " KB beyond the folder");
    ASSERT_TRUE(mount_disk(template_kb + extra));
    ASSERT_EQ(detect_version(dir.c_str()), 1);
    if (install_begin(dir.c_str()) != 0) {
      refused++;
      EXPECT_EQ(install_cause, INSTALL_CAUSE_NO_SPACE) << last_error_text;
      continue;
    }
    started++;
    int failed = install_all(dir);
    install_end();
    EXPECT_EQ(failed, -1) << "passed the check, then: " << last_error_text;
  }
  EXPECT_GE(refused, 1);
  EXPECT_GE(started, 1);
  RecordProperty("needed_kb", (int)needed_kb);
}

TEST_P(FullDisk, JarPatchOnAFullDiskLeavesTheJar) {
  if (!mount_disk(1024)) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  std::string jar = dir + "lib/pde.jar", old = read_file(jar);
  fill_disk();
  int last_class = 0;
  for (const auto &c : plan.classes) last_class = std::max(last_class, c.second);
  std::string replaced = version + "/WINDOWS/processing/app/Base.class";
  std::string added = version + "/WINDOWS/processing/app/debug/Compiler.class";
  ASSERT_TRUE(stock.count("processing/app/Base.class"));
  ASSERT_FALSE(stock.count("processing/app/debug/Compiler.class"));
  struct {
    std::string name;
    const char *message;
  } cases[] = {
      {replaced, "Unable to write changes to \"lib/pde.jar\", replacing object "
                 "\"processing/app/Base.class\": There is not enough space on the disk."},
      {added, "Unable to write changes to \"lib/pde.jar\", adding object "
              "\"processing/app/debug/Compiler.class\": There is not enough space on the disk."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(install_entry(dir.c_str(), payload_index(c.name)), 0) << last_error_text;
    EXPECT_EQ(install_entry(dir.c_str(), last_class + 1), -1);
    EXPECT_STREQ(last_error_text, c.message);
    EXPECT_EQ(antivirus_hint, 1);
    EXPECT_EQ(read_file(jar), old);
    EXPECT_TRUE(unzip_test_ok(jar));
    expect_no_temporary_files();
  }
  /* every class of the release, in table order as in a whole run */
  std::map<int, std::string> by_index;
  for (const auto &c : plan.classes) by_index[c.second] = c.first;
  for (const auto &c : by_index)
    ASSERT_EQ(install_entry(dir.c_str(), c.first), 0) << c.second << ": " << last_error_text;
  EXPECT_EQ(install_entry(dir.c_str(), last_class + 1), -1);
  std::string m = last_error_text;
  EXPECT_EQ(m.rfind("Unable to write changes to \"lib/pde.jar\", ", 0), 0u) << m;
  EXPECT_NE(m.find(" object \"" + by_index.rbegin()->second + "\"" + kFull), std::string::npos)
      << m;
  EXPECT_EQ(read_file(jar), old);
  expect_no_temporary_files();
}

TEST_P(FullDisk, BoardListMergeOnAFullDiskLeavesTheList) {
  if (!mount_disk(1024)) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  fill_disk();
  EXPECT_EQ(install_entry(dir.c_str(), plan.boards), -1);
  std::string m = last_error_text;
  EXPECT_TRUE(m == std::string("Error while writing \"hardware/tolvex/boards.txt\"") + kFull ||
              m == std::string("Error after writing \"hardware/tolvex/boards.txt\"") + kFull ||
              m == std::string("Error closing file \"hardware/tolvex/boards.txt\"") + kFull)
      << m;
  EXPECT_EQ(read_file(dir + "hardware/tolvex/boards.txt"), kOldBoards);
  expect_no_temporary_files();
}

TEST_P(FullDisk, NewBoardListOnAFullDiskLeavesNoFile) {
  if (!mount_disk(1024)) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  remove((dir + "hardware/tolvex/boards.txt").c_str());
  fill_disk();
  EXPECT_EQ(install_entry(dir.c_str(), plan.boards), -1);
  std::string m = last_error_text;
  EXPECT_TRUE(m == std::string("Error while writing to file \"hardware/tolvex/boards.txt\"") + kFull ||
              m == std::string("Error after writing to file \"hardware/tolvex/boards.txt\"") + kFull ||
              m == std::string("Error closing file \"hardware/tolvex/boards.txt\"") + kFull)
      << m;
  EXPECT_FALSE(exists(dir + "hardware/tolvex/boards.txt"));
  expect_no_temporary_files();
}

TEST_P(FullDisk, FileWriteOnAFullDiskIsReported) {
  if (!mount_disk(1024)) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  fill_disk();
  EXPECT_EQ(install_entry(dir.c_str(), payload_index("tolvex.exe")), -1);
  std::string m = last_error_text;
  EXPECT_TRUE(m == std::string("Error while writing to file \"hardware/tools/avr/bin/tolvex.exe\"") + kFull ||
              m == std::string("Error after writing to file \"hardware/tools/avr/bin/tolvex.exe\"") + kFull ||
              m == std::string("Error closing file \"hardware/tools/avr/bin/tolvex.exe\"") + kFull)
      << m;
}

INSTANTIATE_TEST_SUITE_P(Releases, FullDisk, ::testing::ValuesIn(payload_releases()));

}  // namespace
