/*
** The platform layer's folders, files and replacing rename, the same on
** both systems, also under names in other scripts than Latin (UTF-8
** inside, the system's wide calls on Windows); the system's error texts;
** and the POSIX stand-in's Documents folder, which it finds from HOME as
** the Windows shell would report it.
*/
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "test_support.h"
#ifdef TOLVEX_SEAM
#include "plat_seam.h"
#endif

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  void TearDown() override { ASSERT_TRUE(support::remove_tree(dir)); }
  void write(const std::string &path, const char *text) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
  }
  support::SavedEnv home{"HOME"};
  std::string dir = support::make_temp_folder("tolvex_plat");
};

TEST_F(PlatformTest, MakeDirAndListable) {
  std::string sub = dir + "/sub";
  EXPECT_FALSE(plat_dir_listable(sub.c_str()));
  EXPECT_EQ(plat_make_dir(sub.c_str()), 0);
  EXPECT_TRUE(plat_dir_listable((sub + "/").c_str()));
  EXPECT_EQ(plat_make_dir(sub.c_str()), -1) << "already there";
  EXPECT_EQ(plat_make_dir((dir + "/missing/child").c_str()), -1) << "parent must exist";
  write(dir + "/file", "x");
  EXPECT_FALSE(plat_dir_listable((dir + "/file").c_str()));
  EXPECT_EQ(plat_make_dir((dir + "/file/").c_str()), -1);
}

TEST_F(PlatformTest, FileSizeRemoveReplace) {
  long long size = -7;
  EXPECT_EQ(plat_file_size((dir + "/none").c_str(), &size), -1);
  EXPECT_EQ(size, -7);
  write(dir + "/a", "hello");
  write(dir + "/b", "old text");
  ASSERT_EQ(plat_file_size((dir + "/a").c_str(), &size), 0);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(plat_replace_file((dir + "/a").c_str(), (dir + "/b").c_str()), 0);
  ASSERT_EQ(plat_file_size((dir + "/b").c_str(), &size), 0);
  EXPECT_EQ(size, 5) << "the new file replaced the old one";
  EXPECT_EQ(plat_file_size((dir + "/a").c_str(), &size), -1);
  EXPECT_EQ(plat_remove_no_follow((dir + "/b").c_str()), 0);
  EXPECT_EQ(plat_remove_no_follow((dir + "/b").c_str()), -1) << "nothing left to delete";
}

TEST_F(PlatformTest, DocumentsFolderPrefersDocuments) {
  SKIP_ON_WINDOWS("HOME is the POSIX stand-in's source (test_driver_windows asks the shell)");
  char buf[260];
  support::set_env("HOME", dir);
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir) << "no Documents folder: the home folder";
  ASSERT_TRUE(std::filesystem::create_directory(dir + "/Documents"));
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir + "/Documents");
  support::set_env("HOME", dir + "//");
  ASSERT_EQ(plat_documents_folder(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), dir + "/Documents") << "trailing separators of HOME";
}

TEST_F(PlatformTest, DocumentsFolderFailures) {
  SKIP_ON_WINDOWS("HOME is the POSIX stand-in's source (test_driver_windows asks the shell)");
  char buf[260];
  support::unset_env("HOME");
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  support::set_env("HOME", "");
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  support::set_env("HOME", dir + "/gone");
  EXPECT_EQ(plat_documents_folder(buf, sizeof buf), -1);
  support::set_env("HOME", dir);
  EXPECT_EQ(plat_documents_folder(buf, 4), -1) << "does not fit";
  EXPECT_STREQ(plat_root_folder(), "/");
}

/* Names outside every ANSI code page together: Latin with accents,
** Cyrillic, CJK, and a character beyond the 16-bit range. */
const char *const unicode_names[] = {
    "Caf\xC3\xA9 Jos\xC3\xA9",
    "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B",  /* Проекты */
    "\xE7\x94\xB0\xE4\xB8\xAD",                                    /* 田中 */
    "\xD0\x92\xD0\xBB\xD0\xB0\xD0\xB4 \xE7\x94\xB0 \xF0\x9F\x98\x80",       /* Влад 田 😀 */
};

/* Every call of the layer on such a name, and the name as the system's
** own library sees it (std::filesystem, from UTF-8): the same entry. */
TEST_F(PlatformTest, UnicodeNamesReachTheSameEntries) {
  for (const char *name : unicode_names) {
    std::string folder = dir + "/" + name;
    ASSERT_EQ(plat_make_dir(folder.c_str()), 0) << name;
    EXPECT_TRUE(plat_dir_listable((folder + "/").c_str())) << name;
    EXPECT_EQ(plat_path_kind(folder.c_str()), PLAT_FOLDER) << name;
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(folder))) << name;

    std::string file = folder + "/" + name + ".txt";
    FILE *out = plat_open_write_no_follow(file.c_str(), PLAT_CREATE_NEW);
    ASSERT_NE(out, nullptr) << name;
    fputs(name, out);
    ASSERT_EQ(fclose(out), 0);
    long long size = 0;
    ASSERT_EQ(plat_file_size(file.c_str(), &size), 0) << name;
    EXPECT_EQ(size, (long long)strlen(name));
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::u8path(file)), strlen(name)) << name;
    EXPECT_EQ(plat_is_link(file.c_str()), 0);

    std::string moved = folder + "/" + name + " 2";
    ASSERT_EQ(plat_replace_file(file.c_str(), moved.c_str()), 0) << name;
    FILE *in = plat_open_read(moved.c_str());
    ASSERT_NE(in, nullptr) << name;
    char back[64] = "";
    size_t got = fread(back, 1, sizeof back - 1, in);
    fclose(in);
    EXPECT_EQ(std::string(back, got), name);
    EXPECT_EQ(plat_path_kind(file.c_str()), PLAT_ABSENT) << name;
    EXPECT_EQ(plat_remove_no_follow(moved.c_str()), 0) << name;
    EXPECT_EQ(plat_remove_no_follow(moved.c_str()), -1) << name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(moved))) << name;
  }
}

/* POSIX takes names as bytes; Windows refuses what is not UTF-8 rather
** than guess, with the system's code and text for it. */
TEST_F(PlatformTest, NameThatIsNotUtf8) {
  std::string bad = dir + "/Caf\xE9";
  int made = plat_make_dir(bad.c_str());
#ifdef _WIN32
  EXPECT_EQ(made, -1);
  EXPECT_EQ(plat_last_error(), 1113ul) << "ERROR_NO_UNICODE_TRANSLATION";
  EXPECT_EQ(plat_open_read(bad.c_str()), nullptr);
  EXPECT_EQ(plat_path_kind(bad.c_str()), -1) << "not absent: the system cannot tell";
#else
  EXPECT_EQ(made, 0) << "byte-transparent";
  EXPECT_EQ(plat_path_kind(bad.c_str()), PLAT_FOLDER);
#endif
}

/* The system's texts are shown inside quotes on one line: no line break
** or carriage return of the system's may stay in them. */
TEST(PlatformErrorText, OneLineWithoutTrailingBreak) {
  const unsigned long codes[] = {2 /* file not found */, 3 /* path not found */,
                                 5 /* access denied */};
  for (unsigned long code : codes) {
    char text[800];
    plat_error_text(code, text, sizeof text);
    std::string got = text;
    EXPECT_FALSE(got.empty()) << code;
    EXPECT_EQ(got.find_first_of("\r\n"), std::string::npos) << code << ": \"" << got << "\"";
  }
}

/* The group owning the serial ports: that of /dev/ttyACM* (the first by
** name) when one exists, else of /dev/ttyS0, else the first of dialout
** and uucp in /etc/group; membership by the member list or the primary
** group; the session's groups are the process's own. */
TEST(SerialAccess, TheGroupOfThePortsAndWhoIsInIt) {
  SKIP_ON_WINDOWS("Windows has no serial port groups");
  /* The ports' group: this process's own, or for root (whose files are of
  ** the root group, which names none) another it may give them. */
  const long own_gid = support::process_group_id();
  const long port_gid = own_gid != 0 ? own_gid : 4242;
  const std::string port = std::to_string(port_gid);
  const int port_in_session = port_gid == own_gid;
  struct Case {
    const char *what;
    std::vector<std::string> ports;
    std::string group_file;
    const char *group;
    int member, session_has;
  };
  const Case cases[] = {
      {"ttyACM0's group, not the dialout fallback", {"ttyACM1", "ttyACM0", "ttyS0"},
       "dialout:x:20:ada\ntty:x:" + port + ":ada\n", "tty", 1, port_in_session},
      {"ttyS0's group when no ttyACM", {"ttyS0"}, "plugdev:x:" + port + ":\n", "plugdev", 0,
       port_in_session},
      {"dialout when there is no port", {}, "uucp:x:14:ada\ndialout:x:20:bob\n", "dialout", 0,
       0},
      {"uucp when there is no dialout", {}, "uucp:x:14:bob,ada\n", "uucp", 1, 0},
      {"primary group", {}, "dialout:x:4321:\n", "dialout", 1, 0},
      {"a port whose group /etc/group does not name", {"ttyACM0"}, "dialout:x:20:\n", "", 0, 0},
      {"nothing", {}, "users:x:100:ada\n", "", 0, 0},
  };
  support::TempFolder folder("tolvex_serial");
  std::string root = folder.path;
  plat_serial_root = root.c_str();
  unsigned (*saved_uid)(void) = plat_effective_uid;
  plat_effective_uid = [] { return 1000u; };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root + "/dev");
    std::filesystem::create_directories(root + "/dev");
    for (const std::string &name : c.ports) {
      support::write_file(root + "/dev/" + name, "");
      ASSERT_TRUE(port_gid == own_gid || support::set_file_group(root + "/dev/" + name, port_gid));
    }
    support::write_file(root + "/etc/group", c.group_file);
    support::write_file(root + "/etc/passwd", "ada:x:1000:4321::/home/ada:/bin/sh\n");
    PlatSerialAccess access;
    ASSERT_EQ(plat_serial_access(&access), 0);
    EXPECT_STREQ(access.group, c.group);
    EXPECT_STREQ(access.user, "ada");
    EXPECT_EQ(access.is_root, 0);
    EXPECT_EQ(access.member, c.member);
    EXPECT_EQ(access.session_has, c.session_has);
    EXPECT_EQ(access.modem_manager, 0);
  }
  support::write_file(root + "/proc/77/comm", "ModemManager\n");
  PlatSerialAccess access;
  ASSERT_EQ(plat_serial_access(&access), 0);
  EXPECT_EQ(access.modem_manager, 1);
  plat_effective_uid = saved_uid;
  plat_serial_root = "";
}

/* A port of the root group (as in containers) names no group to join. */
TEST(SerialAccess, APortOfTheRootGroupNamesNoneToJoin) {
  SKIP_ON_WINDOWS("Windows has no serial port groups");
  if (support::process_group_id() != 0) GTEST_SKIP() << "only root makes files of group root";
  support::TempFolder folder("tolvex_serial_root");
  std::string root = folder.path;
  support::write_file(root + "/dev/ttyS0", "");
  support::write_file(root + "/etc/group", "root:x:0:\ndialout:x:20:ada\n");
  support::write_file(root + "/etc/passwd", "ada:x:1000:4321::/home/ada:/bin/sh\n");
  plat_serial_root = root.c_str();
  unsigned (*saved_uid)(void) = plat_effective_uid;
  plat_effective_uid = [] { return 1000u; };
  PlatSerialAccess access;
  ASSERT_EQ(plat_serial_access(&access), 0);
  EXPECT_STREQ(access.group, "dialout");
  EXPECT_EQ(access.member, 1);
  plat_effective_uid = saved_uid;
  plat_serial_root = "";
}

}  // namespace

/* ---- a folder made meanwhile by another installer ------------------------ */

/* Several runs entering one new folder at once: one of them makes it, and
** one that finds it absent and then fails to make it because another run
** made it meanwhile opens it as if it had made it itself. Each round uses
** a fresh name and starts its threads together, so many rounds cross the
** gap between the test and the making; whichever way a round goes, every
** run must end inside the folder. */
TEST_F(PlatformTest, AFolderMadeMeanwhileIsEnteredByEveryRun) {
  const int kRounds = 300, kRuns = 4;
  for (int round = 0; round < kRounds; round++) {
    std::string name = "made" + std::to_string(round);
    std::atomic<int> waiting{kRuns};
    int results[kRuns];
    std::string inside[kRuns];
    std::vector<std::thread> runs;
    for (int r = 0; r < kRuns; r++) {
      runs.emplace_back([&, r] {
        PlatDir folder;
        int opened = plat_dir_open(&folder, dir.c_str());
        waiting--;
        while (waiting.load() > 0) {
        }
        results[r] = opened != PLAT_OK ? opened : plat_dir_enter(&folder, name.c_str(), 1, 1);
        if (opened == PLAT_OK) {
          inside[r] = folder.path;
          plat_dir_close(&folder);
        }
      });
    }
    for (std::thread &t : runs) t.join();
    for (int r = 0; r < kRuns; r++) {
      ASSERT_EQ(results[r], PLAT_OK) << "round " << round << ", run " << r;
      EXPECT_EQ(inside[r], dir + "/" + name + "/");
    }
    ASSERT_EQ(plat_path_kind((dir + "/" + name).c_str()), PLAT_FOLDER);
  }
}

/* ---- a folder held for a run, read-only files ------------------------ */

namespace {

std::string slurp(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "(absent)";
  std::string text;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

}  // namespace

/* A folder held and then renamed away, another put at its name: what is
** written through the held folder and its copies lands in the folder that
** was held. On Windows the hold keeps the rename from happening at all. */
TEST_F(PlatformTest, AHeldFolderIsTheOneOpenedWhateverBecomesOfItsName) {
  std::string chosen = dir + "/chosen", moved = dir + "/moved";
  ASSERT_EQ(plat_make_dir(chosen.c_str()), 0);
  PlatDir held, copy;
  ASSERT_EQ(plat_dir_hold(&held, chosen.c_str()), PLAT_OK);
  bool renamed = rename(chosen.c_str(), moved.c_str()) == 0;
#ifdef _WIN32
  EXPECT_FALSE(renamed) << "a held folder was renamed";
#else
  EXPECT_TRUE(renamed);
  ASSERT_EQ(plat_make_dir(chosen.c_str()), 0);
#endif
  ASSERT_EQ(plat_dir_copy(&copy, &held), PLAT_OK);
  EXPECT_EQ(plat_commit_file(&held, "t.tmp", "a.txt", "held", 4, nullptr, PLAT_FLUSH_NOW),
            PLAT_OK);
  EXPECT_EQ(plat_commit_file(&copy, "t.tmp", "b.txt", "copy", 4, nullptr, PLAT_FLUSH_NOW),
            PLAT_OK);
  plat_dir_close(&copy);
  plat_dir_close(&held);
  std::string got = renamed ? moved : chosen;
  EXPECT_EQ(slurp(got + "/a.txt"), "held");
  EXPECT_EQ(slurp(got + "/b.txt"), "copy");
  if (renamed) {
    EXPECT_EQ(slurp(chosen + "/a.txt"), "(absent)");
    EXPECT_EQ(slurp(chosen + "/b.txt"), "(absent)");
  }
  EXPECT_EQ(rename((dir + "/moved").c_str(), (dir + "/again").c_str()) == 0, renamed)
      << "the hold must end with plat_dir_close";
}

/* A file without write permission (the read-only attribute on Windows)
** refuses the rename over it; once its mark is cleared it is replaced.
** plat_commit_file does both; the new file is writable. */
TEST_F(PlatformTest, AReadOnlyFileIsRefusedThenReplacedOnceCleared) {
  namespace fs = std::filesystem;
  const fs::perms write_bits = fs::perms::owner_write | fs::perms::group_write |
                               fs::perms::others_write;
  PlatDir folder;
  ASSERT_EQ(plat_dir_open(&folder, dir.c_str()), PLAT_OK);
  std::string target = dir + "/old.txt";
  write(target, "old");
  fs::permissions(target, write_bits, fs::perm_options::remove);
  ASSERT_EQ(plat_write_temp(&folder, "t.tmp", "new", 3, nullptr, PLAT_FLUSH_NOW), PLAT_OK);
  int renamed = plat_rename_entry(&folder, "t.tmp", "old.txt");
#ifdef _WIN32
  /* Windows refuses; Wine, which these tests may run under, does not */
  EXPECT_TRUE(renamed == PLAT_ERR_READ_ONLY || renamed == PLAT_OK) << renamed;
#else
  EXPECT_EQ(renamed, PLAT_ERR_READ_ONLY);
#endif
  if (renamed == PLAT_ERR_READ_ONLY) {
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(plat_clear_read_only(&folder, "old.txt"), PLAT_OK);
    EXPECT_EQ(plat_rename_entry(&folder, "t.tmp", "old.txt"), PLAT_OK);
  }
  EXPECT_EQ(slurp(target), "new");
  fs::permissions(target, write_bits, fs::perm_options::remove);
  EXPECT_EQ(plat_commit_file(&folder, "t.tmp", "old.txt", "newer", 5, nullptr, PLAT_FLUSH_NOW),
            PLAT_OK);
  EXPECT_EQ(slurp(target), "newer");
  EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(plat_entry_kind(&folder, "t.tmp"), PLAT_ENTRY_ABSENT);
  plat_dir_close(&folder);
}

#ifdef TOLVEX_SEAM
/* The system-call table: each step of a commit, failed through the seam,
** is the step reported, with the injected error as the last error, and
** leaves neither the temporary file nor a changed file behind. */
TEST_F(PlatformTest, EachFailedCallOfACommitIsTheStepReported) {
  struct Case {
    int call, step;
  } cases[] = {{PLAT_CALL_OPEN, PLAT_STEP_CREATE},
               {PLAT_CALL_WRITE, PLAT_STEP_WRITE},
               {PLAT_CALL_FLUSH, PLAT_STEP_FLUSH},
               {PLAT_CALL_CLOSE, PLAT_STEP_CLOSE},
               {PLAT_CALL_RENAME, PLAT_STEP_RENAME}};
  PlatDir folder;
  ASSERT_EQ(plat_dir_open(&folder, dir.c_str()), PLAT_OK);
  write(dir + "/file.txt", "old");
  for (const Case &c : cases) {
    SCOPED_TRACE(plat_seam_name(c.call));
    plat_seam_reset();
    plat_seam_fail(c.call, 0, PLAT_CAUSE_NO_SPACE);
    EXPECT_EQ(plat_commit_file(&folder, "t.tmp", "file.txt", "new", 3, nullptr, PLAT_FLUSH_NOW),
              c.step);
    EXPECT_EQ(plat_last_error(), plat_seam_error_code(PLAT_CAUSE_NO_SPACE));
    EXPECT_EQ(plat_error_cause(plat_last_error()), PLAT_CAUSE_NO_SPACE);
    EXPECT_EQ(plat_seam_count(c.call), 1u);
    plat_seam_restore();
    EXPECT_EQ(plat_entry_kind(&folder, "t.tmp"), PLAT_ENTRY_ABSENT);
    EXPECT_EQ(slurp(dir + "/file.txt"), "old");
  }
  EXPECT_EQ(plat_commit_file(&folder, "t.tmp", "file.txt", "new", 3, nullptr, PLAT_FLUSH_NOW),
            PLAT_OK);
  EXPECT_EQ(slurp(dir + "/file.txt"), "new");
  plat_dir_close(&folder);
}
#endif
