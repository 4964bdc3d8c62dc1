/*
** The real program's unattended install, started as a lab would start it
** (no DISPLAY), against what the window's install page writes into a
** copy of the same fixture Arduino folder: every release, with no, all
** and one named optional library. Then the runs that must fail with
** status 1 and the cause named (not an Arduino folder, another release,
** a read-only folder, a full disk) and the usage errors (status 2), each
** leaving the folder as it was and no log behind.
*/
#include <ctype.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "detect.h"
#include "install.h"
#include "test_install_support.h"
#include "test_ui_pages_support.h"
#include "payload_releases.h"
#include "payload_names.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;

std::string home_folder;
/* The program, as a full path: a test runs it from other folders. */
std::string program_path;

/* An option as a user of the system writes it: "/name" on Windows. */
std::string opt(const std::string &name_and_value) {
#ifdef _WIN32
  return "/" + name_and_value;
#else
  return "--" + name_and_value;
#endif
}

/* What one run of the program gave. */
struct ProgramRun {
  int status;
  std::string out, err;
};

/* Runs the program with args (each quoted for the command interpreter),
** DISPLAY unset. */
ProgramRun run_program(const std::vector<std::string> &args) {
  TempDir streams;
  std::string command = support::quote_arg(support::native_path(program_path));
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

/* One release a test: a run under Wine takes a while. */
class UnattendedRelease : public testing::TestWithParam<std::string> {};

TEST_P(UnattendedRelease, InstallsWhatTheWindowInstalls) {
  std::string named = first_library();
  ASSERT_FALSE(named.empty());
  const std::string &release = GetParam();
  for (const std::string &libraries : {std::string("none"), std::string("all"), named}) {
    SCOPED_TRACE(release + " with libraries " + libraries);
    TempDir tmp;
    std::string by_window = tmp / "window/", by_line = tmp / "line/";
    ASSERT_TRUE(copy_fixture_ide(release, "stock", by_window));
    ASSERT_TRUE(copy_fixture_ide(release, "stock", by_line));
    std::map<std::string, std::string> stock = install_view(by_line);
    window_install(by_window, libraries);
    ProgramRun run = run_program({opt("unattended"), opt("dir=" + by_line), opt("libraries=" + libraries)});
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

INSTANTIATE_TEST_SUITE_P(Releases, UnattendedRelease, testing::ValuesIn(payload_releases()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           std::string name;
                           for (char c : info.param) name += isalnum((unsigned char)c) ? c : '_';
                           return name;
                         });

/* A folder path may be given without its trailing separator, and
** relative to the working folder. */
TEST(Unattended, TakesTheFolderAsAUserWritesIt) {
  std::string release = payload_releases().front();
  TempDir tmp;
  ASSERT_TRUE(copy_fixture_ide(release, "stock", tmp / "Arduino IDE/"));
  std::map<std::string, std::string> stock = install_view(tmp / "Arduino IDE/");
  fs::path was = fs::current_path();
  fs::current_path(support::u8(tmp.path));
  ProgramRun run = run_program({opt("unattended"), opt("dir=Arduino IDE")});
  fs::current_path(was);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(install_view(tmp / "Arduino IDE/"), stock);
}

/* ---- Remove --------------------------------------------------------- */

/* What a Remove said: its run, and its log. */
struct RemoveRun {
  ProgramRun run;
  std::string log;
};

RemoveRun run_remove(const std::string &dir) {
  TempDir logs;
  RemoveRun r;
  r.run = run_program({opt("remove"), opt("unattended"), opt("dir=" + dir), opt("log=" + logs / "log")});
  r.log = read_file(logs / "log");
  return r;
}

/* Installed with every library, then removed from the command line: the
** stock folder, byte for byte; said on stdout and in the log. */
TEST(UnattendedRemove, GivesTheStockFolderBack) {
  TempDir tmp;
  const std::string dir = tmp / "Arduino/";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().back(), "stock", dir));
  std::map<std::string, std::string> stock = tree_files(dir);
  std::vector<std::string> stock_paths = tree_list(dir);
  ProgramRun install = run_program({opt("unattended"), opt("dir=" + dir), opt("libraries=all")});
  ASSERT_EQ(install.status, 0) << install.err;
  ASSERT_TRUE(is_dir(dir + RECORD_FOLDER));
  RemoveRun r = run_remove(dir);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.run.err, "");
  char said[REMOVE_KEPT_SIZE + 256];
  remove_kept[0] = '\0';
  removed_text(said, sizeof said);
  const std::string first_line = lines_of(said)[0];
  EXPECT_TRUE(has_line(r.run.out, first_line)) << r.run.out;
  EXPECT_NE(r.log.find(first_line), std::string::npos) << r.log;
  EXPECT_NE(r.log.find(" Exit status 0.\n"), std::string::npos) << r.log;
  EXPECT_TRUE(tree_files(dir) == stock);
  EXPECT_EQ(tree_list(dir), stock_paths);
}

/* An example the user edited stays, named on stdout and in the log. */
TEST(UnattendedRemove, NamesTheFileItKeeps) {
  TempDir tmp;
  const std::string dir = tmp / "Arduino/";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().back(), "stock", dir));
  std::map<std::string, std::string> stock = tree_files(dir);
  ASSERT_EQ(run_program({opt("unattended"), opt("dir=" + dir)}).status, 0);
  std::string example;
  for (const auto &f : tree_files(dir))
    if (f.first.find("examples/") != std::string::npos && !stock.count(f.first)) {
      example = f.first;
      break;
    }
  ASSERT_NE(example, "");
  write_file(dir + example, "// mine\n");
  RemoveRun r = run_remove(dir);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_NE(r.run.out.find(example), std::string::npos) << r.run.out;
  EXPECT_NE(r.log.find(example), std::string::npos) << r.log;
  EXPECT_EQ(read_file(dir + example), "// mine\n");
}

/* A folder never installed: status 1, the cause on stderr and in the log,
** nothing changed. */
TEST(UnattendedRemove, AFolderNeverInstalledFails) {
  TempDir tmp;
  const std::string dir = tmp / "Arduino/";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().back(), "stock", dir));
  std::map<std::string, std::string> stock = tree_files(dir);
  std::vector<std::string> stock_paths = tree_list(dir);
  RemoveRun r = run_remove(dir);
  EXPECT_EQ(r.run.status, 1);
  EXPECT_NE(r.run.err.find("not installed"), std::string::npos) << r.run.err;
  EXPECT_NE(r.log.find("not installed"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find(" Exit status 1.\n"), std::string::npos) << r.log;
  EXPECT_TRUE(tree_files(dir) == stock);
  EXPECT_EQ(tree_list(dir), stock_paths);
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

/* A failed run: status 1, each of causes in what it wrote to stderr and
** in its log, nothing on the folder changed. */
void expect_failure(const std::string &dir, const std::vector<std::string> &causes) {
  std::map<std::string, std::string> before = install_view(dir);
  TempDir logs;
  ProgramRun run = run_program({opt("unattended"), opt("dir=" + dir), opt("log=" + logs / "log")});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  std::string log = read_file(logs / "log");
  for (const std::string &cause : causes) {
    EXPECT_NE(run.err.find(cause), std::string::npos) << cause << " in: " << run.err;
    EXPECT_NE(log.find(cause), std::string::npos) << cause << " in: " << log;
  }
  EXPECT_NE(log.find(" Exit status 1.\n"), std::string::npos) << log;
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

/* ---- the log and the progress line --------------------------------------- */

/* The lines of a log, each checked to start with a UTC time stamp, with
** the stamp taken off. */
std::vector<std::string> log_lines(const std::string &log) {
  std::vector<std::string> lines;
  for (const std::string &line : lines_of(log)) {
    bool stamped = line.size() > 21 && line[4] == '-' && line[7] == '-' && line[10] == 'T' &&
                   line[13] == ':' && line[16] == ':' && line[19] == 'Z' && line[20] == ' ';
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
      stamped = stamped && line.size() > (size_t)i && line[i] >= '0' && line[i] <= '9';
    EXPECT_TRUE(stamped) << line;
    lines.push_back(stamped ? line.substr(21) : line);
  }
  return lines;
}

bool has(const std::vector<std::string> &lines, const std::string &line) {
  for (const std::string &l : lines)
    if (l == line) return true;
  return false;
}

/* Every file the run wrote or changed is in the log with what was done
** to it; a file that went is listed as removed; a second run adds its
** lines after the first's. */
TEST(UnattendedLog, NamesTheReleaseAndEveryFileAndIsAppendedTo) {
  std::string release = payload_releases().back();
  TempDir tmp;
  std::string dir = tmp / "ide/", log = tmp / "logs/install.log";
  ASSERT_TRUE(copy_fixture_ide(release, "stock", dir));
  make_dirs(tmp / "logs/");
  std::map<std::string, std::string> stock = install_view(dir);
  ProgramRun first = run_program({opt("unattended"), opt("dir=" + dir), opt("libraries=all"),
                                  opt("log=" + log)});
  ASSERT_EQ(first.status, 0) << first.err;
  std::string first_log = read_file(log);
  std::vector<std::string> lines = log_lines(first_log);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front().rfind("Tolvexkit ", 0), 0u) << lines.front();
  EXPECT_NE(lines.front().find(opt("dir=" + dir)), std::string::npos) << lines.front();
  EXPECT_TRUE(has(lines, "Arduino " + release + " found."));
  EXPECT_TRUE(has(lines, install_done_text));
  EXPECT_EQ(lines.back(), "Exit status 0.");
  int changed = 0;
  for (const auto &file : install_view(dir)) {
    auto was = stock.find(file.first);
    /* (the install's own record, for Remove, is no payload file) */
    if (file.second == "folder" || file.first == "lib/pde.jar" ||
        file.first.rfind(RECORD_FOLDER, 0) == 0 ||
        (was != stock.end() && was->second == file.second))
      continue;
    changed++;
    size_t bang = file.first.find('!');
    if (bang != std::string::npos)
      EXPECT_TRUE(has(lines, "put into " + file.first.substr(0, bang) + ": " +
                                 file.first.substr(bang + 1)))
          << file.first;
    else
      EXPECT_TRUE(has(lines, "written " + file.first) || has(lines, "merged into " + file.first))
          << file.first;
  }
  EXPECT_GT(changed, 0);
  for (const std::string &line : lines) {
    if (line.rfind("written ", 0) == 0) {
      EXPECT_TRUE(is_file(dir + line.substr(8))) << line;
    }
  }

  /* the files an older install left, which this one removes */
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  std::vector<std::string> obsolete;
  char path[PATH_SIZE];
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (install_entry_change(i, path, sizeof path) == CHANGE_DELETE) obsolete.push_back(path);
  ASSERT_FALSE(obsolete.empty());
  for (const std::string &rel : obsolete) write_file(dir + rel, "old core file\n");
  ProgramRun second = run_program({opt("unattended"), opt("dir=" + dir), opt("log=" + log)});
  ASSERT_EQ(second.status, 0) << second.err;
  std::string both = read_file(log);
  ASSERT_EQ(both.rfind(first_log, 0), 0u) << "the first run's lines are kept first";
  std::vector<std::string> added = log_lines(both.substr(first_log.size()));
  ASSERT_FALSE(added.empty());
  EXPECT_EQ(added.front().rfind("Tolvexkit ", 0), 0u);
  for (const std::string &rel : obsolete) {
    EXPECT_TRUE(has(added, "removed " + rel)) << rel;
    EXPECT_FALSE(exists(dir + rel)) << rel;
    EXPECT_FALSE(has(lines, "removed " + rel)) << "not there in the first run: " << rel;
  }
}

/* A log that cannot be opened is a failure named before anything is
** done; a FIFO there is never waited on. */
TEST(UnattendedLog, ALogThatCannotBeWrittenFailsFirst) {
  TempDir tmp;
  std::string dir = tmp / "ide/";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().front(), "stock", dir));
  make_dirs(tmp / "a folder/");
  std::map<std::string, std::string> before = install_view(dir);
  std::vector<std::string> logs = {tmp / "a folder", tmp / "no such folder/install.log"};
  if (support::make_fifo(tmp / "fifo")) logs.push_back(tmp / "fifo");
  for (const std::string &log : logs) {
    SCOPED_TRACE(log);
    ProgramRun run = run_program({opt("unattended"), opt("dir=" + dir), opt("log=" + log)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Unable to open the log \"" + log + "\""), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(install_view(dir) == before);
  }
}

/* On a terminal, one line of stderr rewritten for every entry, cleared
** before the next message. */
TEST(UnattendedProgress, OneLineInPlaceOnATerminal) {
  SKIP_ON_WINDOWS("the terminal is script(1)'s pseudo-terminal");
  if (support::run_command("script -qec true /dev/null >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "script(1) cannot open a pseudo-terminal here";
  TempDir tmp;
  std::string dir = tmp / "ide/";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().front(), "stock", dir));
  std::string inner = support::quote_arg(program_path) + " --unattended --dir=" +
                      support::quote_arg(dir);
  std::string shown;
  support::SavedEnv display("DISPLAY");
  support::unset_env("DISPLAY");
  ASSERT_EQ(support::run_command("script -qec " + support::quote_arg(inner) + " /dev/null", &shown),
            0)
      << shown;
  int updates = 0;
  for (size_t at = shown.find("\r["); at != std::string::npos; at = shown.find("\r[", at + 1))
    updates++;
  EXPECT_EQ(updates, PAYLOAD_COUNT);
  std::string last = "\r[" + std::to_string(PAYLOAD_COUNT) + "/" + std::to_string(PAYLOAD_COUNT) + "] ";
  size_t last_at = shown.find(last);
  ASSERT_NE(last_at, std::string::npos) << shown.substr(0, 200);
  EXPECT_NE(shown.find("\r[1/" + std::to_string(PAYLOAD_COUNT) + "] "), std::string::npos);
  /* the message after it starts on a cleared line */
  size_t done_at = shown.find(install_done_text);
  ASSERT_NE(done_at, std::string::npos);
  EXPECT_GT(done_at, last_at);
  EXPECT_EQ(shown.substr(done_at - 1, 1), "\r");
  EXPECT_GT(shown.find('\n', last_at), done_at) << "no line end under the progress line";
}

/* ---- usage ---------------------------------------------------------------- */

TEST(UnattendedUsage, ErrorsEndWithStatusTwoAndWriteNothing) {
  TempDir tmp;
  std::string dir = tmp / "ide/", log = tmp / "run.log";
  ASSERT_TRUE(copy_fixture_ide(payload_releases().front(), "stock", dir));
  std::map<std::string, std::string> before = install_view(dir);
  std::vector<std::vector<std::string>> cases = {
      {opt("unattended"), opt("log=" + log)},
      {opt("unattended"), opt("dir="), opt("log=" + log)},
      {opt("unattended"), opt("dir=" + dir), opt("log=" + log), opt("colour=red")},
      {opt("unattended"), opt("dir=" + dir), opt("log=" + log), opt("libraries=NoSuchLibrary")},
      {opt("unattended"), opt("dir=" + dir), opt("log=" + log), opt("driver=later")},
      {opt("dir=" + dir), opt("log=" + log)},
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
  ProgramRun run = run_program({opt("help")});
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
  program_path = support::utf8(std::filesystem::absolute(support::u8(TOLVEXKIT_EXE)));
  testing::AddGlobalTestEnvironment(new WindowEnvironment);
  return RUN_ALL_TESTS();
}
