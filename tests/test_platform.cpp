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

/* The serial seam: the paths the access check was asked for, and the
** answer it gives (those ending in one of allowed may be opened). */
std::vector<std::string> asked;
std::vector<std::string> allowed;
int fake_can_open(const char *path) {
  asked.push_back(path);
  std::string p = path;
  for (const std::string &end : allowed)
    if (p.size() >= end.size() && p.compare(p.size() - end.size(), end.size(), end) == 0) return 1;
  return 0;
}

/* A folder standing for "/" for plat_serial_access, with user 1000. */
class SerialAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS("Windows has no serial port groups");
    plat_serial_root = root.c_str();
    saved_uid = plat_effective_uid;
    plat_effective_uid = [] { return 1000u; };
    asked.clear();
    allowed.clear();
  }
  void TearDown() override {
    plat_effective_uid = saved_uid;
    plat_serial_can_open = saved_check;
    plat_serial_root = "";
  }
  void port(const std::string &name, unsigned mode, long gid = -1) {
    std::string path = root + "/dev/" + name;
    ASSERT_TRUE(support::write_file(path, ""));
    if (gid >= 0) {
      ASSERT_TRUE(support::set_file_group(path, gid));
    }
    std::filesystem::permissions(path, (std::filesystem::perms)mode);
  }
  support::TempFolder folder{"tolvex_serial"};
  const std::string root = folder.path;
  unsigned (*saved_uid)(void) = nullptr;
  int (*saved_check)(const char *) = plat_serial_can_open;
};

/* Every /dev/ttyACM* and /dev/ttyUSB* in name order, each with what the
** access check answered for it and what explains a refusal: its group's
** name (none for a group /etc/group does not name), whether its mode
** opens it to that group, and whether the user is in that group. */
TEST_F(SerialAccess, EachPortWithTheKernelsAnswerAndItsGroup) {
  /* A group of the ports: this process's own, or for root (which may give
  ** any) one of its choosing. */
  const long own_gid = support::process_group_id();
  const long port_gid = own_gid != 0 ? own_gid : 4242;
  port("ttyUSB0", 0660);
  port("ttyACM1", 0600, port_gid);
  port("ttyACM0", 0660, port_gid);
  port("ttyS0", 0660);
  port("console", 0600);
  support::write_file(root + "/etc/group",
                      "serial:x:" + std::to_string(port_gid) + ":bob,ada\ndialout:x:20:bob\n");
  support::write_file(root + "/etc/passwd", "ada:x:1000:4321::/home/ada:/bin/sh\n");
  plat_serial_can_open = fake_can_open;
  allowed = {"/dev/ttyUSB0"};
  PlatSerialAccess a;
  ASSERT_EQ(plat_serial_access(&a), 0);
  ASSERT_EQ(a.port_count, 3);
  EXPECT_EQ(a.more_ports, 0);
  struct Want {
    const char *path;
    int can_open, group_opens, member;
    std::string group;
  };
  /* ttyUSB0 has the group its maker has: root's (no name here) or ours. */
  const Want want[] = {{"/dev/ttyACM0", 0, 1, 1, "serial"},
                       {"/dev/ttyACM1", 0, 0, 1, "serial"},
                       {"/dev/ttyUSB0", 1, 1, own_gid != 0, own_gid != 0 ? "serial" : ""}};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(want[i].path);
    EXPECT_STREQ(a.port[i].path, want[i].path);
    EXPECT_EQ(asked[i], root + want[i].path);
    EXPECT_EQ(a.port[i].can_open, want[i].can_open);
    EXPECT_EQ(a.port[i].group_opens, want[i].group_opens);
    EXPECT_EQ(a.port[i].member, want[i].member);
    EXPECT_EQ(a.port[i].group, want[i].group);
    EXPECT_EQ(a.port[i].session_has, a.port[i].gid == own_gid);
  }
  EXPECT_EQ(a.port[0].gid, port_gid);
  EXPECT_EQ(asked.size(), 3u);
  /* A board plugged in later: the group of ttyS0 (root's for root, which
  ** names none: then dialout). */
  EXPECT_STREQ(a.group, own_gid != 0 ? "serial" : "dialout");
  EXPECT_EQ(a.member, own_gid != 0 ? 1 : 0);

  /* Ports beyond those the page can name are counted. */
  for (int i = 2; i < 9; i++) port("ttyUSB" + std::to_string(i), 0660);
  ASSERT_EQ(plat_serial_access(&a), 0);
  EXPECT_EQ(a.port_count, PLAT_SERIAL_PORTS_MAX);
  EXPECT_EQ(a.more_ports, 10 - PLAT_SERIAL_PORTS_MAX);
}

/* The access check is the kernel's, for this process's effective ids: a
** port of mode 0000 is refused to anyone but root, one of 0600 that this
** process owns is not. */
TEST_F(SerialAccess, TheKernelDecidesWithTheEffectiveIds) {
  port("ttyACM0", 0600);
  port("ttyACM1", 0000);
  PlatSerialAccess a;
  ASSERT_EQ(plat_serial_access(&a), 0);
  ASSERT_EQ(a.port_count, 2);
  EXPECT_EQ(a.port[0].can_open, 1);
  EXPECT_EQ(a.port[1].can_open, support::process_user_id() == 0 ? 1 : 0);
}

/* The user: a name from the user list (else the id, and usermod can do
** nothing for it), and whether the account logs in. */
TEST_F(SerialAccess, TheUsersNameAndWhetherItLogsIn) {
  struct Case {
    const char *what, *passwd, *user;
    int named, logs_in;
  };
  const Case cases[] = {
      {"a shell", "ada:x:1000:1000::/home/ada:/bin/bash\n", "ada", 1, 1},
      {"no shell named", "ada:x:1000:1000::/home/ada:\n", "ada", 1, 1},
      {"nologin", "svc:x:1000:1000::/:/usr/sbin/nologin\n", "svc", 1, 0},
      {"false", "svc:x:1000:1000::/:/bin/false\n", "svc", 1, 0},
      {"no entry", "ada:x:1001:1000::/home/ada:/bin/sh\n", "1000", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    support::write_file(root + "/etc/passwd", c.passwd);
    PlatSerialAccess a;
    ASSERT_EQ(plat_serial_access(&a), 0);
    EXPECT_STREQ(a.user, c.user);
    EXPECT_EQ(a.user_named, c.named);
    EXPECT_EQ(a.logs_in, c.logs_in);
  }
}

/* With no port present: the group a port plugged in later gets, that of
** /dev/ttyS0, else the first of dialout and uucp in /etc/group (a ttyS0
** of the root group names none); membership by the member list or the
** primary group. */
TEST_F(SerialAccess, TheGroupOfAPortPluggedInLater) {
  const long own_gid = support::process_group_id();
  const long port_gid = own_gid != 0 ? own_gid : 4242;
  const std::string port_text = std::to_string(port_gid);
  struct Case {
    const char *what;
    bool serial0;
    long serial0_gid;
    std::string group_file;
    const char *group;
    int member, session_has;
  };
  const Case cases[] = {
      {"ttyS0's group", true, port_gid, "plugdev:x:" + port_text + ":\n", "plugdev", 0,
       port_gid == own_gid},
      {"dialout when there is no port", false, 0, "uucp:x:14:ada\ndialout:x:20:bob\n", "dialout",
       0, 0},
      {"uucp when there is no dialout", false, 0, "uucp:x:14:bob,ada\n", "uucp", 1, 0},
      {"primary group", false, 0, "dialout:x:4321:\n", "dialout", 1, 0},
      {"nothing", false, 0, "users:x:100:ada\n", "", 0, 0},
  };
  support::write_file(root + "/etc/passwd", "ada:x:1000:4321::/home/ada:/bin/sh\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root + "/dev");
    std::filesystem::create_directories(root + "/dev");
    if (c.serial0) port("ttyS0", 0660, c.serial0_gid);
    support::write_file(root + "/etc/group", c.group_file);
    PlatSerialAccess a;
    ASSERT_EQ(plat_serial_access(&a), 0);
    EXPECT_EQ(a.port_count, 0);
    EXPECT_STREQ(a.group, c.group);
    EXPECT_EQ(a.member, c.member);
    EXPECT_EQ(a.session_has, c.session_has);
    EXPECT_EQ(a.is_root, 0);
    EXPECT_EQ(a.modem_manager, 0);
  }
  support::write_file(root + "/proc/77/comm", "ModemManager\n");
  PlatSerialAccess a;
  ASSERT_EQ(plat_serial_access(&a), 0);
  EXPECT_EQ(a.modem_manager, 1);
}

/* A ttyS0 of the root group (as in containers) names no group to join. */
TEST_F(SerialAccess, ATtyS0OfTheRootGroupNamesNoneToJoin) {
  if (support::process_group_id() != 0) GTEST_SKIP() << "only root makes files of group root";
  port("ttyS0", 0660);
  support::write_file(root + "/etc/group", "root:x:0:\ndialout:x:20:ada\n");
  support::write_file(root + "/etc/passwd", "ada:x:1000:4321::/home/ada:/bin/sh\n");
  PlatSerialAccess a;
  ASSERT_EQ(plat_serial_access(&a), 0);
  EXPECT_STREQ(a.group, "dialout");
  EXPECT_EQ(a.member, 1);
}

/* FIFOs where the user and group lists and a process's name are read
** are passed over at once: nothing there can hold the page. */
TEST_F(SerialAccess, FifosInTheListsNeverWait) {
  std::filesystem::create_directories(root + "/etc");
  std::filesystem::create_directories(root + "/proc/5");
  ASSERT_TRUE(support::make_fifo(root + "/etc/group"));
  ASSERT_TRUE(support::make_fifo(root + "/etc/passwd"));
  ASSERT_TRUE(support::make_fifo(root + "/proc/5/comm"));
  port("ttyACM0", 0660);
  PlatSerialAccess a;
  ASSERT_EQ(plat_serial_access(&a), 0);
  EXPECT_STREQ(a.user, "1000");
  EXPECT_STREQ(a.group, "");
  EXPECT_EQ(a.port_count, 1);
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
