/*
** The real program's unattended install, started as a lab would start it
** (no DISPLAY), against what the window's install page writes into a
** copy of the same fixture Arduino folder: every release, with no, all
** and one named optional library. Then the runs that must fail with
** status 1 and the cause named (not an Arduino folder, another release,
** a read-only folder, a full disk) and the usage errors (status 2), each
** leaving the folder as it was and no log behind.
*/
#include <string.h>

#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "test_install_support.h"
#include "test_ui_pages_support.h"
#include "payload_releases.h"
#include "payload_names.h"

namespace {

namespace fs = std::filesystem;

std::string home_folder;

/* What one run of the program gave. */
struct ProgramRun {
  int status;
  std::string out, err;
};

/* Runs the program with args (each quoted for the command interpreter),
** DISPLAY unset. */
ProgramRun run_program(const std::vector<std::string> &args) {
  TempDir streams;
  std::string command = support::quote_arg(support::native_path(TOLVEXKIT_EXE));
  for (const std::string &a : args) command += " " + support::quote_arg(a);
  command += " 2>" + support::quote_arg(support::native_path(streams / "err"));
  support::SavedEnv display("DISPLAY");
  support::unset_env("DISPLAY");
  ProgramRun run;
  run.status = support::run_command(command, &run.out);
  run.err = read_file(streams / "err");
  return run;
}

/* The lines of text, without their line ends. */
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool has_line(const std::string &text, const std::string &line) {
  for (const std::string &l : lines_of(text))
    if (l == line) return true;
  return false;
}

/* The first optional library of the payload. */
std::string first_library() {
  char name[LIBRARY_NAME_SIZE];
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (optional_library_of(payload_name[i], name)) return name;
  return "";
}

/* The window's install: the folder chosen on the folder page, the
** libraries ticked on the library page, Install pressed, and the run
** left to the page's own timers until the finish page shows. */
void window_install(const std::string &dir, const std::string &libraries) {
  copy_bounded(arduino_dir, sizeof arduino_dir, dir.c_str());
  update_folder_next();
  ASSERT_TRUE(folder_next->active()) << folder_status->label();
  library_browser->check_none();
  if (libraries == "all") library_browser->check_all();
  else if (libraries != "none") library_browser->checked(library_index(libraries.c_str()), 1);
  wizard->value(install_page);
  on_install(nullptr, nullptr);
  ASSERT_TRUE(wait_until([] { return wizard->value() == finish_page; }, 300))
      << install_caption->label();
}

TEST(Unattended, InstallsWhatTheWindowInstalls) {
  std::string named = first_library();
  ASSERT_FALSE(named.empty());
  for (const std::string &release : payload_releases())
    for (const std::string &libraries : {std::string("none"), std::string("all"), named}) {
      SCOPED_TRACE(release + " with libraries " + libraries);
      TempDir tmp;
      std::string by_window = tmp / "window/", by_line = tmp / "line/";
      ASSERT_TRUE(copy_fixture_ide(release, "stock", by_window));
      ASSERT_TRUE(copy_fixture_ide(release, "stock", by_line));
      std::map<std::string, std::string> stock = install_view(by_line);
      window_install(by_window, libraries);
      ProgramRun run = run_program({"--unattended", "--dir=" + by_line, "--libraries=" + libraries});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(has_line(run.out, "Arduino " + release + " found.")) << run.out;
      EXPECT_TRUE(has_line(run.out, install_done_text)) << run.out;
      std::map<std::string, std::string> line_view = install_view(by_line);
      EXPECT_NE(line_view, stock);
      EXPECT_TRUE(line_view == install_view(by_window));
      bool named_there = false;
      for (const auto &file : line_view)
        named_there = named_there || file.first.find("/" + named + "/") != std::string::npos;
      EXPECT_EQ(named_there, libraries != "none");
    }
}

/* A folder path may be given without its trailing separator, and
** relative to the working folder. */
TEST(Unattended, TakesTheFolderAsAUserWritesIt) {
  std::string release = payload_releases().front();
  TempDir tmp;
  ASSERT_TRUE(copy_fixture_ide(release, "stock", tmp / "Arduino IDE/"));
  std::map<std::string, std::string> stock = install_view(tmp / "Arduino IDE/");
  fs::path was = fs::current_path();
  fs::current_path(support::u8(tmp.path));
  ProgramRun run = run_program({"--unattended", "--dir=Arduino IDE"});
  fs::current_path(was);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(install_view(tmp / "Arduino IDE/"), stock);
}

/* ---- runs that fail ----------------------------------------------------- */

#ifndef _WIN32
/* A mount of this test's own, in a private mount namespace so that it
** ends with the test program even when it dies. */
bool private_mounts() {
  static int ready = -1;
  if (ready < 0)
    ready = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ready == 1;
}
#endif

/* A failed run: status 1, each of causes in what it wrote to stderr,
** nothing on the folder changed. */
void expect_failure(const std::string &dir, const std::vector<std::string> &causes,
                    const std::vector<std::string> &more = {}) {
  std::map<std::string, std::string> before = install_view(dir);
  std::vector<std::string> args = {"--unattended", "--dir=" + dir};
  args.insert(args.end(), more.begin(), more.end());
  ProgramRun run = run_program(args);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  for (const std::string &cause : causes)
    EXPECT_NE(run.err.find(cause), std::string::npos) << cause << " in: " << run.err;
  EXPECT_EQ(run.out.find(install_done_text), std::string::npos) << run.out;
  EXPECT_TRUE(install_view(dir) == before);
}

TEST(UnattendedFailure, NotAnArduinoFolder) {
  TempDir tmp;
  write_file(tmp / "plain/notes.txt", "not an IDE\n");
  expect_failure(tmp / "plain/", {"Not an Arduino folder"});
  expect_failure(tmp / "missing/", {"does not exist", tmp / "missing/"});
}

TEST(UnattendedFailure, AnotherRelease) {
  TempDir tmp;
  std::string dir = tmp / "other/";
  write_file(dir + "revisions.txt", "ARDUINO 0099 - 2030.01.01\n\nnotes\n");
  write_file(dir + "lib/pde.jar", "PK not really\n");
  expect_failure(dir, {"does not support: ARDUINO 0099 - 2030.01.01",
                       payload_releases_joined(", ")});
}

/* The folder of a supported release on a disk that cannot be written. */
TEST(UnattendedFailure, AReadOnlyFolder) {
  SKIP_ON_WINDOWS("a read-only disk of its own is a bind mount");
#ifndef _WIN32
  if (!private_mounts()) GTEST_SKIP() << "a read-only bind mount needs root and a mount namespace";
  TempDir tmp;
  std::string dir = tmp / "ro/";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().back(), "stock", dir));
  ASSERT_EQ(mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  expect_failure(dir, {"The disk cannot be written to."});
  umount2(dir.c_str(), MNT_DETACH);
#endif
}

/* A supported folder on a disk with no room left: the check before the
** first write finds it. */
TEST(UnattendedFailure, AFullDisk) {
  SKIP_ON_WINDOWS("a small disk of its own is a tmpfs mount");
#ifndef _WIN32
  if (!private_mounts()) GTEST_SKIP() << "mounting a tmpfs needs root and a mount namespace";
  TempDir tmp;
  std::string disk = tmp / "disk/";
  make_dirs(disk);
  ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4096k"), 0);
  std::string dir = disk + "Arduino/";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().front(), "stock", dir));
  {
    FILE *f = fopen((disk + "filler").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    static const char block[4096] = {0};
    while (fwrite(block, 1, sizeof block, f) == sizeof block) {
    }
    fclose(f);
  }
  expect_failure(dir, {"Not enough free space on the disk of \"" + dir + "\"", "The disk is full."});
  umount2(disk.c_str(), MNT_DETACH);
#endif
}

/* ---- usage ---------------------------------------------------------------- */

TEST(UnattendedUsage, ErrorsEndWithStatusTwoAndWriteNothing) {
  TempDir tmp;
  std::string dir = tmp / "ide/", log = tmp / "run.log";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().front(), "stock", dir));
  std::map<std::string, std::string> before = install_view(dir);
  std::vector<std::vector<std::string>> cases = {
      {"--unattended", "--log=" + log},
      {"--unattended", "--dir=", "--log=" + log},
      {"--unattended", "--dir=" + dir, "--log=" + log, "--colour=red"},
      {"--unattended", "--dir=" + dir, "--log=" + log, "--libraries=NoSuchLibrary"},
      {"--unattended", "--dir=" + dir, "--log=" + log, "--driver=later"},
      {"--dir=" + dir, "--log=" + log},
  };
  for (const std::vector<std::string> &args : cases) {
    SCOPED_TRACE(args.back());
    ProgramRun run = run_program(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage: tolvexkit"), std::string::npos) << run.err;
    EXPECT_FALSE(exists(log));
    EXPECT_TRUE(install_view(dir) == before);
  }
}

TEST(UnattendedUsage, HelpPrintsTheUsage) {
  ProgramRun run = run_program({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("--unattended --dir=PATH"), std::string::npos) << run.out;
}

class WindowEnvironment : public testing::Environment {
 public:
  void SetUp() override { home_folder = support::start_window_test("test_unattended"); }
  void TearDown() override { support::end_window_test(home_folder); }
};

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new WindowEnvironment);
  return RUN_ALL_TESTS();
}
