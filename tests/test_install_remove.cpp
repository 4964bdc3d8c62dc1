/*
** The record of the installs and Remove, over the shipped payload and the
** fixture IDE folders of every release: stock, install, Remove gives the
** folder back byte for byte and permission for permission (a full
** snapshot: every path, its kind, its permissions and its bytes); two
** installs with different libraries come off together; a file the user
** changed since is kept and named; another vendor's board list and core
** files come back; a folder never installed is refused untouched; a
** damaged record is said to be so; and a Remove or an install killed at
** many points is completed by a second Remove.
*/
#include <gtest/gtest.h>
#include <string.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core.h"
#include "detect.h"
#include "install.h"
#include "install_int.h"
#include "payload_releases.h"
#include "test_install_support.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

/* Every path below root (links not followed) -> its kind, permissions
** and, for a file, its bytes. */
std::map<std::string, std::string> snapshot(const std::string &root) {
  std::map<std::string, std::string> all;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::directory_entry &e = *it;
    std::string rel = fs::relative(e.path(), root).generic_string();
    fs::file_status st = e.symlink_status();
    std::ostringstream v;
    v << (fs::is_symlink(st) ? "link " : fs::is_directory(st) ? "folder " : "file ") << std::oct
      << (unsigned)st.permissions();
    if (fs::is_regular_file(st)) v << " " << read_file(e.path().string());
    all[rel + (fs::is_directory(st) ? "/" : "")] = v.str();
  }
  return all;
}

/* The paths where two snapshots differ, for the failure message. */
std::string differences(const std::map<std::string, std::string> &a,
                        const std::map<std::string, std::string> &b) {
  std::string out;
  for (const auto &e : a)
    if (!b.count(e.first) || b.at(e.first) != e.second) out += "  " + e.first + "\n";
  for (const auto &e : b)
    if (!a.count(e.first)) out += "  " + e.first + " (new)\n";
  return out;
}

const char kVendorBoards[] = "other.name=Another Vendor's Board\r\nother.upload.speed=57600\r\n";

/* The whole install as the install page runs it; -1 on success, else the
** entry that failed (-2: install_begin refused). */
int install_run(const std::string &dir) {
  if (detect_version(dir.c_str()) != 1) return -3;
  if (install_begin(dir.c_str()) != 0) return -2;
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (install_entry(dir.c_str(), i) != 0) {
      install_end();
      return i;
    }
  install_end();
  return -1;
}

std::set<std::string> every_library() {
  std::set<std::string> all;
  char name[LIBRARY_NAME_SIZE];
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (optional_library_of(payload_name[i], name)) all.insert(name);
  return all;
}

/* The recorded files whose bytes the install knew: path -> "size cksum". */
std::map<std::string, std::string> recorded_after(const std::string &dir) {
  std::map<std::string, std::string> out;
  std::istringstream list(read_file(dir + RECORD_FOLDER RECORD_LIST));
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream f(line);
    std::string kind, before, after, copy, path;
    f >> kind >> before >> after >> copy;
    std::getline(f >> std::ws, path);
    size_t colon = after.find(':');
    if (kind == "file" && colon != std::string::npos)
      out[path] = after.substr(colon + 1) + " " + after.substr(0, colon);
  }
  return out;
}

class Remove : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    version = GetParam();
    dir = tmp / "Arduino/";
    ASSERT_TRUE(copy_fixture_ide(version, "stock", dir));
    ASSERT_EQ(detect_version(dir.c_str()), 1);
    selected_libraries = every_library();
    ASSERT_GE(selected_libraries.size(), 2u);
  }
  void TearDown() override { install_flush = true; }

  /* Another vendor's board list where the install merges its own, and
  ** the core files it deletes as obsolete, with permissions of their own. */
  void add_user_files() {
    char boards[PATH_SIZE];
    ASSERT_EQ(copy_location("BOARDS_SUBDIR", boards), 0) << last_error_text;
    write_file(dir + boards + "boards.txt", kVendorBoards);
    fs::permissions(dir + boards + "boards.txt", fs::perms(0640));
    for (int i = 0; i < PAYLOAD_COUNT; i++) {
      char rel[PATH_SIZE];
      if (entry_change(i, rel) != CHANGE_DELETE) continue;
      write_file(dir + rel, "an old core file\n");
      fs::permissions(dir + rel, fs::perms(0600));
      obsolete++;
    }
  }

  TempDir tmp;
  std::string version, dir;
  int obsolete = 0;
};

TEST_P(Remove, InstallAllThenRemoveGivesTheStockFolderBack) {
  std::map<std::string, std::string> stock = snapshot(dir);
  EXPECT_EQ(record_state(dir.c_str()), RECORD_NONE);
  ASSERT_EQ(install_run(dir), -1) << last_error_text;
  EXPECT_EQ(record_state(dir.c_str()), RECORD_PRESENT);
  ASSERT_FALSE(snapshot(dir) == stock);
  ASSERT_EQ(remove_installation(dir.c_str()), 0) << last_error_text;
  EXPECT_STREQ(remove_kept, "");
  EXPECT_TRUE(snapshot(dir) == stock) << differences(snapshot(dir), stock);
  EXPECT_EQ(record_state(dir.c_str()), RECORD_NONE);
  ASSERT_EQ(detect_version(dir.c_str()), 1) << "recognised as stock again";
  EXPECT_EQ(std::string(version_prefix), version);
  EXPECT_NE(remove_installation(dir.c_str()), 0) << "nothing is left to remove";
}

/* The vendor's list and the deleted core files come back byte-equal, with
** their permissions, after the install merged and deleted them. */
TEST_P(Remove, AnotherVendorsBoardListAndDeletedCoreFilesComeBack) {
  add_user_files();
  ASSERT_GT(obsolete, 0) << "the payload marks no core file as obsolete";
  std::map<std::string, std::string> before = snapshot(dir);
  ASSERT_EQ(install_run(dir), -1) << last_error_text;
  char boards[PATH_SIZE];
  ASSERT_EQ(copy_location("BOARDS_SUBDIR", boards), 0);
  ASSERT_NE(read_file(dir + boards + "boards.txt"), kVendorBoards) << "the install merged it";
  ASSERT_EQ(remove_installation(dir.c_str()), 0) << last_error_text;
  EXPECT_TRUE(snapshot(dir) == before) << differences(snapshot(dir), before);
}

/* Two installs, the second with other libraries: the record keeps the
** first originals and adds the second's files; one Remove takes both. */
TEST_P(Remove, TwoInstallsWithDifferentLibrariesComeOffTogether) {
  add_user_files();
  std::map<std::string, std::string> before = snapshot(dir);
  std::set<std::string> all = selected_libraries;
  selected_libraries = {*all.begin()};
  ASSERT_EQ(install_run(dir), -1) << last_error_text;
  selected_libraries = {*all.rbegin()};
  ASSERT_EQ(install_run(dir), -1) << last_error_text;
  ASSERT_TRUE(is_dir(dir + "libraries/" + *all.begin()));
  ASSERT_TRUE(is_dir(dir + "libraries/" + *all.rbegin()));
  ASSERT_EQ(remove_installation(dir.c_str()), 0) << last_error_text;
  EXPECT_STREQ(remove_kept, "");
  EXPECT_TRUE(snapshot(dir) == before) << differences(snapshot(dir), before);
}

/* An example the user edited after the install stays, named; everything
** else comes off, the folders holding it excepted. */
TEST_P(Remove, AFileTheUserChangedIsKeptAndNamed) {
  std::map<std::string, std::string> stock = snapshot(dir);
  ASSERT_EQ(install_run(dir), -1) << last_error_text;
  std::string example;
  for (const auto &f : recorded_after(dir))
    if (f.first.find("examples/") != std::string::npos && !stock.count(f.first)) {
      example = f.first;
      break;
    }
  ASSERT_NE(example, "") << "the install wrote no example";
  write_file(dir + example, "// my own change\n");
  ASSERT_EQ(remove_installation(dir.c_str()), 0) << last_error_text;
  EXPECT_NE(std::string(remove_kept).find(example), std::string::npos) << remove_kept;
  EXPECT_EQ(read_file(dir + example), "// my own change\n");
  std::map<std::string, std::string> now = snapshot(dir);
  for (auto it = now.begin(); it != now.end();) {
    bool holds = example.rfind(it->first, 0) == 0 && !stock.count(it->first);
    it = holds ? now.erase(it) : std::next(it);
  }
  EXPECT_TRUE(now == stock) << differences(now, stock);
}

/* A folder never installed: Remove fails, names the cause, changes
** nothing. */
TEST_P(Remove, AFolderNeverInstalledIsRefusedUntouched) {
  add_user_files();
  std::map<std::string, std::string> before = snapshot(dir);
  EXPECT_EQ(remove_installation(dir.c_str()), -1);
  EXPECT_NE(std::string(last_error_text).find("not installed"), std::string::npos)
      << last_error_text;
  EXPECT_TRUE(snapshot(dir) == before) << differences(snapshot(dir), before);
}

/* A damaged list, or one naming a path outside the folder: Remove says
** so and changes nothing; the folder page can tell (RECORD_DAMAGED). */
TEST_P(Remove, ADamagedRecordIsSaidToBeSoAndNothingChanges) {
  ASSERT_EQ(install_run(dir), -1) << last_error_text;
  const std::string list = dir + RECORD_FOLDER RECORD_LIST;
  const std::string good = read_file(list);
  /* half of it, ending inside a line: the jar's bytes, and so its line,
  ** differ from run to run, and a cut after a line end is a sound list */
  size_t half = good.size() / 2;
  if (good[half - 1] == '\n') half++;
  const std::string cases[] = {
      good.substr(0, half),                               /* cut short */
      "Tolvexkit record 9\n",                             /* another format */
      good + "file absent 3:1 - ../outside.txt\n",        /* a path leaving the folder */
      good + "file 3:1 absent - lib/x\n",                 /* an original without its copy */
      good + "something else\n",
  };
  std::map<std::string, std::string> installed = snapshot(dir);
  for (const std::string &text : cases) {
    SCOPED_TRACE(text.substr(text.size() > 60 ? text.size() - 60 : 0));
    write_file(list, text);
    EXPECT_EQ(record_state(dir.c_str()), RECORD_DAMAGED);
    EXPECT_EQ(remove_installation(dir.c_str()), -1);
    EXPECT_NE(std::string(last_error_text).find("damaged"), std::string::npos) << last_error_text;
    EXPECT_EQ(read_file(list), text);
  }
  write_file(list, good);
  EXPECT_TRUE(snapshot(dir) == installed) << differences(snapshot(dir), installed);
  EXPECT_EQ(remove_installation(dir.c_str()), 0) << last_error_text;
}

/* A folder an install patched before installs kept records (its board
** list holds the family's lines) is said to be so, before an install and
** after the Remove of a later one, which gives back what it found. */
TEST_P(Remove, AFolderPatchedBeforeRecordsIsSaidToBeSo) {
  char boards[PATH_SIZE];
  ASSERT_EQ(copy_location("BOARDS_SUBDIR", boards), 0);
  EXPECT_EQ(record_state(dir.c_str()), RECORD_NONE);
  write_file(dir + boards + "boards.txt", std::string(kVendorBoards) + "tolvex1.name=Old\r\n");
  std::map<std::string, std::string> before = snapshot(dir);
  EXPECT_EQ(record_state(dir.c_str()), RECORD_MISSING);
  ASSERT_EQ(install_run(dir), -1) << last_error_text;
  EXPECT_EQ(record_state(dir.c_str()), RECORD_PRESENT);
  ASSERT_EQ(remove_installation(dir.c_str()), 0) << last_error_text;
  EXPECT_TRUE(snapshot(dir) == before) << differences(snapshot(dir), before);
  EXPECT_EQ(record_state(dir.c_str()), RECORD_MISSING);
}

/* The bytes the record gives each file are coreutils cksum's. */
TEST_P(Remove, TheRecordsChecksumsAreThoseOfCksum) {
  SKIP_ON_WINDOWS("coreutils cksum is not there");
  ASSERT_EQ(install_run(dir), -1) << last_error_text;
  std::map<std::string, std::string> recorded = recorded_after(dir);
  ASSERT_GT(recorded.size(), 50u);
  std::string command = "cd " + support::quote_arg(dir) + " && cksum";
  for (const auto &f : recorded) command += " " + support::quote_arg(f.first);
  std::string out;
  ASSERT_EQ(support::run_command(command, &out), 0);
  std::istringstream lines(out);
  std::string line;
  size_t checked = 0;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string ck, size, path;
    f >> ck >> size;
    std::getline(f >> std::ws, path);
    ASSERT_TRUE(recorded.count(path)) << line;
    EXPECT_EQ(recorded[path], ck + " " + size) << path;
    checked++;
  }
  EXPECT_EQ(checked, recorded.size());
}

#ifndef _WIN32
/* Runs fn in a child that calls tick() after each step and is killed
** (SIGKILL, by itself, so the point is exact) at tick number kill_at. */
int kill_at;
int ticks;
void tick(void) {
  if (++ticks == kill_at) raise(SIGKILL);
}

template <typename Fn> int run_killed(int at, Fn fn) {
  pid_t pid = fork();
  if (pid == 0) {
    kill_at = at;
    ticks = 0;
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? -1 : WEXITSTATUS(status);
}

int remove_with_ticks(const std::string &dir) {
  int steps = remove_begin(dir.c_str());
  if (steps < 0) return 3;
  tick();
  for (int i = 0; i < steps; i++) {
    if (remove_step(i) != 0) return 4;
    tick();
  }
  int done = remove_finish();
  remove_end();
  return done == 0 ? 0 : 5;
}
#endif

/* A Remove killed before its first step, between any two, and before
** the record goes leaves the jar and the board list old or new; a second
** Remove then gives the folder back as it was. */
TEST_P(Remove, ARemoveKilledAtAnyStepIsCompletedByASecondOne) {
  SKIP_ON_WINDOWS("kills a child process midway through the Remove (fork)");
#ifndef _WIN32
  install_flush = false; /* a kill loses nothing a flush would keep */
  add_user_files();
  std::map<std::string, std::string> before = snapshot(dir);
  std::string templ = tmp / "installed/";
  fs::copy(dir, templ, fs::copy_options::recursive);
  ASSERT_EQ(install_run(templ), -1) << last_error_text;
  int steps = remove_begin(templ.c_str());
  remove_end();
  ASSERT_GT(steps, 20);
  std::set<int> points = {1, 2, 3, steps / 2, steps - 1, steps, steps + 1};
  for (int p = 1; p <= steps + 1; p += steps / 12 + 1) points.insert(p);
  char boards[PATH_SIZE];
  ASSERT_EQ(copy_location("BOARDS_SUBDIR", boards), 0);
  const std::string installed_boards = read_file(templ + boards + "boards.txt");
  const std::string installed_jar = read_file(templ + "lib/pde.jar");
  int n = 0;
  for (int point : points) {
    SCOPED_TRACE("killed at tick " + std::to_string(point) + " of " + std::to_string(steps + 1));
    std::string d = tmp / ("run" + std::to_string(n++) + "/");
    fs::copy(templ, d, fs::copy_options::recursive);
    EXPECT_EQ(run_killed(point, [&] { return remove_with_ticks(d); }), -1);
    std::string list = read_file(d + boards + "boards.txt");
    EXPECT_TRUE(list == kVendorBoards || list == installed_boards) << "board list torn";
    std::string jar = read_file(d + "lib/pde.jar");
    EXPECT_TRUE(jar == read_file(dir + "lib/pde.jar") || jar == installed_jar) << "jar torn";
    ASSERT_EQ(remove_installation(d.c_str()), 0) << last_error_text;
    EXPECT_TRUE(snapshot(d) == before) << differences(snapshot(d), before);
    fs::remove_all(d);
  }
  /* Killed inside the record's own removal: after its copies went, and
  ** after its list went too. */
  for (bool list_gone : {false, true}) {
    SCOPED_TRACE(list_gone ? "the record's folder alone" : "the list without its copies");
    std::string d = tmp / ("run" + std::to_string(n++) + "/");
    fs::copy(templ, d, fs::copy_options::recursive);
    EXPECT_EQ(run_killed(steps + 2, [&] { return remove_with_ticks(d); }), 0);
    ASSERT_TRUE(snapshot(d) == before) << differences(snapshot(d), before);
    fs::copy(templ + RECORD_FOLDER, d + RECORD_FOLDER, fs::copy_options::recursive);
    for (const auto &e : fs::directory_iterator(d + RECORD_FOLDER))
      if (e.path().filename() != RECORD_LIST || list_gone) fs::remove(e.path());
    EXPECT_EQ(record_state(d.c_str()), RECORD_PRESENT);
    ASSERT_EQ(remove_installation(d.c_str()), 0) << last_error_text;
    EXPECT_TRUE(snapshot(d) == before) << differences(snapshot(d), before);
    fs::remove_all(d);
  }
#endif
}

/* An install killed part way (the record is written ahead of its first
** change) is taken off whole by Remove. */
TEST_P(Remove, AnInstallKilledPartWayIsRemovedWhole) {
  SKIP_ON_WINDOWS("kills a child process midway through the install (fork)");
#ifndef _WIN32
  install_flush = false;
  add_user_files();
  std::map<std::string, std::string> before = snapshot(dir);
  int n = 0;
  for (int point : {1, 2, PAYLOAD_COUNT / 3, PAYLOAD_COUNT / 2, PAYLOAD_COUNT - 1}) {
    SCOPED_TRACE("killed after entry " + std::to_string(point));
    std::string d = tmp / ("run" + std::to_string(n++) + "/");
    fs::copy(dir, d, fs::copy_options::recursive);
    int status = run_killed(point, [&] {
      if (detect_version(d.c_str()) != 1 || install_begin(d.c_str()) != 0) return 3;
      for (int i = 0; i < PAYLOAD_COUNT; i++) {
        if (install_entry(d.c_str(), i) != 0) return 4;
        tick();
      }
      install_end();
      return 0;
    });
    EXPECT_EQ(status, -1);
    ASSERT_EQ(record_state(d.c_str()), RECORD_PRESENT);
    ASSERT_EQ(remove_installation(d.c_str()), 0) << last_error_text;
    EXPECT_TRUE(snapshot(d) == before) << differences(snapshot(d), before);
    fs::remove_all(d);
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(Releases, Remove, ::testing::ValuesIn(payload_releases()));

}  // namespace
