/*
** A whole run watched from outside (install_run, the run the install page
** makes): the order of its system calls under strace (each new file
** flushed before it is renamed over the old one, the folder flushed
** after, no existing file opened for writing); a power cut on XFS right
** after the run ends; two installers at once and a lock left by a killed
** run; FIFOs where the run reads or writes; and, as root, links planted
** by the user: nothing outside the folder changes or is disclosed, and
** the message names the link. As an ordinary user linked folders work.
*/
#include <gtest/gtest.h>
#include <string.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core.h"
#include "detect.h"
#include "install.h"
#include "install_int.h"
#include "platform.h"
#include "test_install_support.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const char kOldBoards[] = "user.name=Mine\r\ntolvex1.name=Old\r\n";

/* A stock fixture IDE of the release at dir with a user board list. */
void prepare(const std::string &version, const std::string &dir) {
  ASSERT_TRUE(copy_fixture_ide(version, "stock", dir));
  write_file(dir + "hardware/tolvex/boards.txt", kOldBoards);
}

/* Runs install_run on dir; its exit status, its output in *out. */
int run_install(const std::string &dir, const std::string &options, std::string *out,
                const std::string &prefix = "") {
  std::string cmd = prefix + support::quote_arg(INSTALL_RUN) + " " + support::quote_arg(dir) +
                    options + " 2>&1";
  return support::run_command(cmd, out);
}

/* What an uninterrupted run makes of the release's stock folder. */
std::map<std::string, std::string> reference_install(const std::string &version,
                                                     const std::string &dir) {
  prepare(version, dir);
  std::string out;
  EXPECT_EQ(run_install(dir, "", &out), 0) << out;
  return install_view(dir);
}

bool can_run(const std::string &probe) { return support::run_command(probe + " >/dev/null 2>&1") == 0; }

/* ---- the order of the system calls ------------------------------------- */

struct Call {
  std::string name, args;
  long result;
};

std::vector<Call> parse_trace(const std::string &log) {
  std::vector<Call> calls;
  std::istringstream in(log);
  std::string line;
  const std::regex form(R"(^(\w+)\((.*)\)\s+=\s+(-?\d+).*$)");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_match(line, m, form)) calls.push_back({m[1], m[2], std::stol(m[3])});
  return calls;
}

long first_number(const std::string &args) { return std::stol(args.substr(0, args.find(','))); }

/* The path strace -y shows for the first argument, a descriptor. */
std::string first_path(const std::string &args) {
  size_t open = args.find('<'), close = args.find('>');
  return open < close && close != std::string::npos ? args.substr(open + 1, close - open - 1) : "";
}

bool is_batch_temp(const std::string &args) {
  return std::regex_search(args, std::regex(R"("tolvexkit\.\d{5}\.tmp")"));
}

/* Checks a traced run: no file but the temporary files and the lock file
** is opened for writing, each created exclusively and never through a
** link. A payload file's temporary file is renamed only after a flush of
** the whole disk (syncfs) that follows its writing, and a last syncfs
** follows the last rename; the board list's and the jar's temporary
** files are each flushed before their rename and their folder at once
** after it, before the next file is begun; so are the record's list and
** its copies of originals. The flushes of the payload's files do not grow
** with them: at most two syncfs, and beside the record's the four fsyncs
** of the board list and the jar. The number of renames. */
int check_trace(const std::vector<Call> &calls) {
  const std::string temp = "\"" TEMP_NAME "\"";
  std::vector<size_t> syncs;
  int fsyncs = 0, record_commits = 0;
  const std::string record_folder = /* as strace -y shows a folder */
      "/" + std::string(RECORD_FOLDER).substr(0, strlen(RECORD_FOLDER) - 1) + ">";
  for (size_t i = 0; i < calls.size(); i++) {
    if (calls[i].name == "syncfs" && calls[i].result == 0) syncs.push_back(i);
    if (calls[i].name == "fsync" || calls[i].name == "fdatasync") fsyncs++;
    if (calls[i].name.rfind("rename", 0) == 0 && calls[i].result == 0 &&
        calls[i].args.find(record_folder) != std::string::npos)
      record_commits++;
  }
  EXPECT_LE(syncs.size(), 2u);
  EXPECT_LE(fsyncs, 4 + 2 * record_commits);
  std::map<long, size_t> temp_opened; /* descriptor -> call index */
  std::map<std::string, size_t> batch_opened; /* temporary name -> call index */
  int renames = 0, immediate = 0;
  size_t last_batch_rename = 0;
  for (size_t i = 0; i < calls.size(); i++) {
    const Call &c = calls[i];
    if (c.name == "openat" && c.result >= 0 && c.args.find("O_WRONLY") != std::string::npos) {
      bool batch = is_batch_temp(c.args);
      bool ours = batch || c.args.find(temp) != std::string::npos ||
                  c.args.find("\"" LOCK_NAME "\"") != std::string::npos;
      EXPECT_TRUE(ours) << "an existing file opened for writing: " << c.args;
      if (ours && c.args.find("\"" LOCK_NAME "\"") == std::string::npos) {
        EXPECT_NE(c.args.find("O_EXCL"), std::string::npos) << c.args;
        EXPECT_NE(c.args.find("O_NOFOLLOW"), std::string::npos) << c.args;
      }
      if (batch) batch_opened[first_path(c.args) + c.args.substr(c.args.find('"'))] = i;
      else if (c.args.find(temp) != std::string::npos) temp_opened[c.result] = i;
    }
    if (c.name.rfind("rename", 0) != 0 || c.result != 0) continue;
    renames++;
    if (is_batch_temp(c.args)) {
      size_t opened = 0;
      for (const auto &b : batch_opened)
        if (b.second < i && c.args.find(b.first.substr(b.first.find('"'), 21)) != std::string::npos)
          opened = std::max(opened, b.second);
      bool flushed = false;
      for (size_t at : syncs) flushed = flushed || (at > opened && at < i);
      EXPECT_TRUE(flushed) << "renamed before its data was flushed: " << c.args;
      last_batch_rename = i;
      continue;
    }
    EXPECT_NE(c.args.find(temp), std::string::npos) << "a rename of another file: " << c.args;
    long temp_fd = -1;
    size_t opened = 0;
    for (const auto &t : temp_opened)
      if (t.second < i && t.second >= opened) temp_fd = t.first, opened = t.second;
    EXPECT_GE(temp_fd, 0) << c.args;
    bool flushed = false;
    for (size_t j = opened; j < i; j++)
      if ((calls[j].name == "fsync" || calls[j].name == "fdatasync") &&
          first_number(calls[j].args) == temp_fd)
        flushed = true;
    EXPECT_TRUE(flushed) << "replaced by an unflushed file: " << c.args;
    bool list_or_jar = c.args.find("\"boards.txt\"") != std::string::npos ||
                       c.args.find("\"pde.jar\"") != std::string::npos;
    bool record = c.args.find(record_folder) != std::string::npos;
    EXPECT_TRUE(list_or_jar || record) << c.args;
    if (list_or_jar) immediate++;
    std::string folder = first_path(c.args);
    size_t folder_flush = calls.size(), next_file = calls.size();
    for (size_t j = i + 1; j < calls.size() && folder_flush == calls.size(); j++) {
      if (calls[j].name == "fsync" && first_path(calls[j].args) == folder) folder_flush = j;
      if (next_file == calls.size() && calls[j].name == "openat" &&
          (calls[j].args.find(temp) != std::string::npos || is_batch_temp(calls[j].args)))
        next_file = j;
    }
    EXPECT_LT(folder_flush, next_file) << "folder not flushed at once after " << c.args;
  }
  if (last_batch_rename > 0) {
    EXPECT_FALSE(syncs.empty() || syncs.back() < last_batch_rename) << "the renames never flushed";
  }
  EXPECT_EQ(immediate, 2) << "the board list and the jar are each replaced once";
  return renames;
}

TEST(CommitOrder, EveryFileIsFlushedBeforeItReplacesAnotherAndTheRunEndsFlushed) {
  SKIP_ON_WINDOWS("traces the run with strace");
#ifndef _WIN32
  if (!can_run("strace -V")) GTEST_SKIP() << "strace is not installed";
  TempDir tmp;
  std::string dir = tmp / "Arduino/", log = tmp / "trace.txt";
  prepare("1.0-rc2", dir);
  /* LeakSanitizer cannot work under a tracer */
  const std::string strace = "ASAN_OPTIONS=detect_leaks=0 strace -qq -y -o " + support::quote_arg(log) +
                             " -e trace=openat,fsync,fdatasync,syncfs,rename,renameat,renameat2 ";
  for (int run = 0; run < 3; run++) {
    SCOPED_TRACE(run == 0 ? "a first run" : run == 1 ? "a run replacing every file"
                                                     : "a run over the installed folder");
    if (run == 1) /* every installed file differs from the payload's */
      for (const std::string &rel : tree_list(dir))
        if (rel.back() != '/' && rel != "lib/pde.jar" && rel != "hardware/tolvex/boards.txt" &&
            rel.rfind(RECORD_FOLDER, 0) != 0)
          write_file(dir + rel, read_file(dir + rel) + "changed");
    std::string out;
    ASSERT_EQ(run_install(dir, "", &out, strace), 0) << out;
    std::vector<Call> calls = parse_trace(read_file(log));
    ASSERT_GT(calls.size(), 100u);
    int renames = check_trace(calls);
    int record_lists = 0;
    for (const Call &c : calls)
      if (c.name.rfind("rename", 0) == 0 && c.result == 0 &&
          c.args.find("\"" RECORD_LIST "\"") != std::string::npos)
        record_lists++;
    /* The record's list goes before the first change and again after
    ** the last, with the bytes the board list and the jar were given. */
    EXPECT_EQ(record_lists, 2);
    /* unchanged files stay; only the board list and the jar are rewritten */
    if (run == 2) EXPECT_EQ(renames, 2 + record_lists);
    else EXPECT_GT(renames, 100);
  }
#endif
}

/* ---- a power cut ------------------------------------------------------- */

#ifndef _WIN32
/* An XFS file system without reflink in an image file, mounted on a loop
** device; cut() shuts it down as a power cut does (the log flushed,
** nothing else). */
struct XfsDisk {
  std::string image, mnt, device;
  bool mounted = false;
  /* Why the last mount() failed. */
  std::string why;
  /* "" when ready, else why the test cannot run here. */
  std::string make(const std::string &folder, const std::string &mount_at = "") {
    if (geteuid() != 0) return "mounting a loop device needs root";
    if (!can_run("mkfs.xfs -V") || !can_run("xfs_io -V") || !can_run("losetup -V"))
      return "xfsprogs or losetup is not installed";
    image = folder + "xfs.img";
    mnt = mount_at.empty() ? folder + "mnt/" : mount_at;
    make_dirs(folder);
    make_dirs(mnt);
    if (support::run_command("truncate -s 320M " + support::quote_arg(image) +
                             " && mkfs.xfs -q -m reflink=0 " + support::quote_arg(image) +
                             " 2>&1") != 0)
      return "mkfs.xfs failed";
    if (!mount()) return why;
    return "";
  }
  /* A loop device of this disk's own: losetup finds a free one and
  ** attaches the image in one step, under the lock it shares with every
  ** other losetup and mount, so another user of loop devices on the
  ** machine never gets the same one; the device is then checked to hold
  ** this image before anything mounts it. */
  bool attach() {
    std::string out, back;
    if (support::run_command("losetup --find --show " + support::quote_arg(image), &out) != 0 ||
        out.empty()) {
      why = "no loop device of its own could be attached to " + image + ": " + out;
      return false;
    }
    device = out.substr(0, out.find('\n'));
    std::error_code ec;
    std::string want = fs::canonical(support::u8(image), ec).string();
    if (support::run_command("losetup -n -O BACK-FILE " + support::quote_arg(device), &back) != 0 ||
        back.substr(0, back.find('\n')) != want) {
      why = device + " does not hold " + want + " but \"" + back + "\"";
      detach();
      return false;
    }
    return true;
  }
  void detach() {
    if (!device.empty()) support::run_command("losetup -d " + support::quote_arg(device));
    device.clear();
  }
  bool mount() {
    if (!attach()) return false;
    std::string out;
    mounted = support::run_command("mount " + support::quote_arg(device) + " " +
                                   support::quote_arg(mnt) + " 2>&1", &out) == 0;
    if (!mounted) {
      why = "mounting " + device + " failed: " + out;
      detach();
    }
    return mounted;
  }
  bool cut() {
    return support::run_command("xfs_io -x -c 'shutdown -f' " + support::quote_arg(mnt) +
                                " 2>&1") == 0;
  }
  void unmount() {
    if (mounted) support::run_command("umount " + support::quote_arg(mnt));
    mounted = false;
    detach();
  }
  ~XfsDisk() { unmount(); }
};

/* Every file of got at a final name holds its old bytes (before) or its
** new ones (want): none empty or torn. Temporary files may stay. */
void expect_old_or_new(const std::map<std::string, std::string> &got,
                       const std::map<std::string, std::string> &before,
                       const std::map<std::string, std::string> &want) {
  int empty = 0;
  for (const auto &g : got) {
    size_t slash = g.first.rfind('/');
    std::string last = slash == std::string::npos ? g.first : g.first.substr(slash + 1);
    if (last.rfind("tolvexkit.", 0) == 0) continue; /* a temporary name */
    auto b = before.find(g.first), w = want.find(g.first);
    bool old_bytes = b != before.end() && b->second == g.second;
    bool new_bytes = w != want.end() && w->second == g.second;
    if (g.second.empty() && !old_bytes && !new_bytes) empty++;
    EXPECT_TRUE(old_bytes || new_bytes) << "neither old nor new: " << g.first << " ("
                                        << g.second.size() << " bytes)";
  }
  EXPECT_EQ(empty, 0) << "empty files at their final names";
}
#endif

/* A power cut right after the run ends: after mounting the disk again
** the folder holds the whole install, no file of it empty. */
TEST(PowerCut, XfsShutDownRightAfterTheRunKeepsEveryFile) {
  SKIP_ON_WINDOWS("an XFS loop device");
#ifndef _WIN32
  TempDir tmp;
  XfsDisk disk;
  std::string why = disk.make(tmp / "");
  if (!why.empty()) GTEST_SKIP() << why;
  std::map<std::string, std::string> want = reference_install("1.0-rc1", tmp / "reference/");
  std::string dir = disk.mnt + "Arduino/";
  prepare("1.0-rc1", dir);
  ASSERT_EQ(support::run_command("sync"), 0); /* the stock folder itself survives */
  std::string out;
  int status = run_install(dir, "", &out);
  bool cut = disk.cut();
  disk.unmount();
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(cut) << "xfs_io could not shut the file system down";
  ASSERT_TRUE(disk.mount()) << disk.why;
  std::map<std::string, std::string> got = install_view(dir);
  disk.unmount();
  for (const auto &w : want) {
    auto g = got.find(w.first);
    if (g == got.end()) {
      ADD_FAILURE() << "lost: " << w.first;
      continue;
    }
    EXPECT_EQ(g->second.size(), w.second.size()) << w.first;
    EXPECT_TRUE(g->second == w.second) << "changed: " << w.first;
  }
#endif
}

/* The optional libraries' folder on a disk of its own, mounted inside the
** Arduino folder: after the run both disks are shut down as by a power
** cut, and every file on each is whole. */
TEST(PowerCut, ASecondDiskInsideTheFolderIsFlushedToo) {
  SKIP_ON_WINDOWS("XFS loop devices");
#ifndef _WIN32
  TempDir tmp;
  XfsDisk outer, inner;
  std::string why = outer.make(tmp / "outer/");
  if (!why.empty()) GTEST_SKIP() << why;
  std::map<std::string, std::string> want = reference_install("1.0-rc1", tmp / "reference/");
  std::string dir = outer.mnt + "Arduino/";
  prepare("1.0-rc1", dir);
  fs::rename(dir + "libraries", dir + "libraries.stock");
  why = inner.make(tmp / "inner/", dir + "libraries/");
  if (!why.empty()) GTEST_SKIP() << why;
  fs::copy(dir + "libraries.stock", dir + "libraries", fs::copy_options::recursive);
  fs::remove_all(dir + "libraries.stock");
  ASSERT_EQ(support::run_command("sync"), 0);
  std::string out;
  int status = run_install(dir, "", &out);
  bool cut = inner.cut() && outer.cut();
  inner.unmount();
  outer.unmount();
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(cut) << "xfs_io could not shut the file systems down";
  ASSERT_TRUE(outer.mount()) << outer.why;
  ASSERT_TRUE(inner.mount()) << inner.why;
  std::map<std::string, std::string> got = install_view(dir);
  int lost = 0, on_inner = 0;
  for (const auto &w : want) {
    if (w.first.rfind("libraries/", 0) == 0 && w.first.back() != '/') on_inner++;
    auto g = got.find(w.first);
    if (g == got.end() || g->second != w.second) lost++;
    EXPECT_TRUE(g != got.end() && g->second == w.second) << "lost or changed: " << w.first;
  }
  EXPECT_GT(on_inner, 10) << "the inner disk holds the libraries";
  EXPECT_EQ(lost, 0);
  inner.unmount();
  outer.unmount();
#endif
}

#ifndef _WIN32
/* Starts install_run on dir with options; its stdin and stdout in *to
** and *from, its process id returned. */
pid_t start_install(const std::string &dir, const std::string &option, const std::string &value,
                    int *to, int *from) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(INSTALL_RUN, INSTALL_RUN, dir.c_str(), option.c_str(), value.c_str(), (char *)nullptr);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  *to = in[1];
  *from = out[0];
  return pid;
}

/* Reads from fd until text has come (true) or the output ends (false). */
bool wait_for_text(int fd, const std::string &text, std::string *seen) {
  char buf[256];
  while (seen->find(text) == std::string::npos) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen->append(buf, (size_t)n);
  }
  return true;
}
#endif

/* Power cuts in the middle of runs, after a quarter, half, three
** quarters and all but the last of the entries: every file at its final
** name is old or whole new, none empty; the next run completes the
** install. */
TEST(PowerCut, XfsShutDownDuringTheRunLeavesNoEmptyFile) {
  SKIP_ON_WINDOWS("an XFS loop device");
#ifndef _WIN32
  TempDir tmp;
  XfsDisk disk;
  std::string why = disk.make(tmp / "");
  if (!why.empty()) GTEST_SKIP() << why;
  std::map<std::string, std::string> want = reference_install("1.0-rc2", tmp / "reference/");
  const int points[] = {PAYLOAD_COUNT / 4, PAYLOAD_COUNT / 2, PAYLOAD_COUNT * 3 / 4,
                        PAYLOAD_COUNT - 1};
  for (int point : points) {
    SCOPED_TRACE("cut after " + std::to_string(point) + " entries");
    if (!disk.mounted) {
      ASSERT_TRUE(disk.mount()) << disk.why;
    }
    std::string dir = disk.mnt + "Arduino" + std::to_string(point) + "/";
    prepare("1.0-rc2", dir);
    std::map<std::string, std::string> before = install_view(dir);
    ASSERT_EQ(support::run_command("sync"), 0);
    int to = -1, from = -1;
    pid_t pid = start_install(dir, "--pause-after", std::to_string(point), &to, &from);
    ASSERT_GT(pid, 0);
    std::string seen;
    bool paused = wait_for_text(from, "paused", &seen);
    bool cut = paused && disk.cut();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(to);
    close(from);
    disk.unmount();
    ASSERT_TRUE(paused) << seen;
    ASSERT_TRUE(cut) << "xfs_io could not shut the file system down";
    ASSERT_TRUE(disk.mount()) << disk.why;
    expect_old_or_new(install_view(dir), before, want);
    std::string out;
    ASSERT_EQ(run_install(dir, "", &out), 0) << out;
    EXPECT_TRUE(install_view(dir) == want) << "the next run did not complete the install";
  }
#endif
}

/* ---- two installers ---------------------------------------------------- */

/* While one run holds the folder, a second says it is busy and writes
** nothing; after the first ends, the second installs. Both end equal to
** one uninterrupted install. */
TEST(TwoInstallers, TheSecondSaysTheFolderIsBusy) {
  SKIP_ON_WINDOWS("runs two installers at once (fork)");
#ifndef _WIN32
  TempDir tmp;
  std::map<std::string, std::string> want = reference_install("1.0-rc2", tmp / "reference/");
  std::string dir = tmp / "Arduino/";
  prepare("1.0-rc2", dir);
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  ASSERT_EQ(install_begin(dir.c_str()), 0) << last_error_text;
  std::map<std::string, std::string> before = tree_files(dir);
  std::string out;
  EXPECT_EQ(run_install(dir, "", &out), 1);
  EXPECT_EQ(out, "Another installation is working on \"" + dir + "\".\n");
  EXPECT_EQ(tree_files(dir), before);
  install_end();
  EXPECT_FALSE(exists(dir + LOCK_NAME));
  EXPECT_EQ(run_install(dir, "", &out), 0) << out;
  std::map<std::string, std::string> got = install_view(dir);
  EXPECT_TRUE(got == want);
  /* two started together: one installs, the other is busy or comes after */
  for (int round = 0; round < 3; round++) {
    std::string d = tmp / ("race" + std::to_string(round) + "/");
    prepare("1.0-rc2", d);
    std::string cmd = support::quote_arg(INSTALL_RUN) + " " + support::quote_arg(d);
    std::string both;
    support::run_command("(" + cmd + " --hold-ms 300 & " + cmd + " --hold-ms 300 & wait) 2>&1",
                         &both);
    size_t installed = 0, busy = 0;
    for (size_t at = both.find("installed"); at != std::string::npos; at = both.find("installed", at + 1))
      installed++;
    for (size_t at = both.find("Another installation is working on"); at != std::string::npos;
         at = both.find("Another installation", at + 1))
      busy++;
    EXPECT_EQ(installed + busy, 2u) << both;
    EXPECT_GE(installed, 1u) << both;
    std::map<std::string, std::string> view = install_view(d);
    if (installed == 1) {
      EXPECT_TRUE(view == want) << both;
    }
    EXPECT_FALSE(exists(d + LOCK_NAME));
  }
#endif
}

/* A lock file that a killed run left holds no lock: the next run takes it
** and removes it at its end. */
TEST(TwoInstallers, ALockFileOfAKilledRunIsStale) {
  TempDir tmp;
  std::string dir = tmp / "Arduino/";
  prepare("0022", dir);
  write_file(dir + LOCK_NAME, "");
  std::string out;
  EXPECT_EQ(run_install(dir, "", &out), 0) << out;
  EXPECT_FALSE(exists(dir + LOCK_NAME));
}

/* ---- nothing blocks ---------------------------------------------------- */

#ifndef _WIN32
/* Runs install_run on dir in a child; its output, or "hung" when it wrote
** nothing for the given seconds and had to be killed. A watchdog for a run
** that blocks for good, far above what a busy machine takes. */
std::string run_with_deadline(const std::string &dir, int seconds) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    execl(INSTALL_RUN, INSTALL_RUN, dir.c_str(), (char *)nullptr);
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  struct pollfd p = {fds[0], POLLIN, 0};
  char buf[1024];
  bool hung = false;
  while (!hung) {
    int ready = poll(&p, 1, seconds * 1000);
    if (ready <= 0) {
      hung = true;
      break;
    }
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, (size_t)n);
  }
  if (hung) kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  return hung ? "hung" : out;
}
#endif

/* A FIFO where the run reads the board list or replaces a payload file:
** the run stops at once with a message naming it. */
TEST(NothingBlocks, AFifoIsNamedNotOpened) {
  SKIP_ON_WINDOWS("FIFOs");
#ifndef _WIN32
  struct Case {
    const char *place, *message;
  } cases[] = {
      {"hardware/tolvex/boards.txt",
       "Unable to read \"hardware/tolvex/boards.txt\": it is a named pipe (FIFO), not a regular "
       "file."},
      {"hardware/tools/avr/bin/tolvex.exe",
       "Unable to write file \"hardware/tools/avr/bin/tolvex.exe\": it is a named pipe (FIFO), "
       "not a regular file."},
      {"lib/pde.jar",
       "Unable to open file \"lib/pde.jar\": it is a named pipe (FIFO), not a regular file."},
      {LOCK_NAME, "Unable to lock \"" LOCK_NAME "\": it is a named pipe (FIFO), not a regular file."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.place);
    TempDir tmp;
    std::string dir = tmp / "Arduino/";
    prepare("1.0-rc2", dir);
    if (std::string(c.place) == "lib/pde.jar") {
      /* detection reads the jar: the FIFO takes its place after detection,
      ** and the check before writing finds it */
      ASSERT_EQ(detect_version(dir.c_str()), 1);
      remove((dir + c.place).c_str());
      ASSERT_EQ(mkfifo((dir + c.place).c_str(), 0644), 0);
      std::vector<std::string> listed = tree_list(dir);
      EXPECT_EQ(install_begin(dir.c_str()), -1);
      EXPECT_STREQ(last_error_text, c.message);
      EXPECT_EQ(install_cause, INSTALL_CAUSE_NOT_FILE);
      EXPECT_EQ(tree_list(dir), listed) << "written before the check";
      continue;
    }
    make_dirs(fs::path(dir + c.place).parent_path().string());
    remove((dir + c.place).c_str());
    ASSERT_EQ(mkfifo((dir + c.place).c_str(), 0644), 0);
    EXPECT_EQ(run_with_deadline(dir, 120), std::string(c.message) + "\n");
  }
#endif
}

/* ---- a running IDE ----------------------------------------------------- */

#ifdef HOLD_FILE
bool wait_for(const std::string &path) {
  for (int i = 0; i < 600 && !exists(path); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return exists(path);
}
#endif

/* On Windows a running IDE holds lib/pde.jar open without delete sharing:
** the check before writing names it with the system's reason and the
** advice to close the IDE, and nothing is written; once the IDE is gone,
** Install finishes the same install as an uninterrupted run. */
TEST(PreCheck, AJarHeldOpenIsNamedAndNothingIsWritten) {
#ifndef HOLD_FILE
  GTEST_SKIP() << "only Windows keeps an open file from being replaced";
#else
  TempDir tmp;
  std::map<std::string, std::string> want = reference_install("1.0-rc2", tmp / "reference/");
  std::string dir = tmp / "Arduino/", marker = tmp / "hold";
  prepare("1.0-rc2", dir);
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  std::vector<std::string> listed = tree_list(dir);
  std::map<std::string, std::string> before = tree_files(dir);
  std::thread holder([&] {
    support::run_command(support::quote_arg(HOLD_FILE) + " " +
                         support::quote_arg(support::native_path(dir + "lib/pde.jar")) + " " +
                         support::quote_arg(support::native_path(marker)));
  });
  struct Release { /* the holder ends with the test, whatever happens */
    std::string file;
    std::thread *t;
    ~Release() {
      write_file(file, "");
      t->join();
    }
  } release{marker + ".release", &holder};
  ASSERT_TRUE(wait_for(marker + ".held")) << "the holder did not start";
  EXPECT_EQ(install_begin(dir.c_str()), -1);
  ASSERT_GE(install_problem_count, 1);
  std::string text = install_problems[0].text;
  EXPECT_EQ(install_problems[0].cause, INSTALL_CAUSE_IN_USE) << text;
  EXPECT_EQ(text.rfind("Unable to replace \"lib/pde.jar\": ", 0), 0u) << text;
  EXPECT_EQ(tree_list(dir), listed);
  EXPECT_EQ(tree_files(dir), before);
  write_file(marker + ".release", "");
  ASSERT_TRUE(wait_for(marker + ".done"));
  selected_libraries = {"DmxSimple", "Metro", "Tlc5940"}; /* as install_run ticks them */
  ASSERT_EQ(install_begin(dir.c_str()), 0) << last_error_text;
  for (int i = 0; i < PAYLOAD_COUNT; i++) ASSERT_EQ(install_entry(dir.c_str(), i), 0) << last_error_text;
  install_end();
  EXPECT_TRUE(install_view(dir) == want);
#endif
}

/* ---- the release detected ---------------------------------------------- */

/* Another release's jar put in place of the detected one: before the run
** begins the check refuses the folder and writes nothing; once the run
** has begun, the jar is refused when it is read for patching and stays
** as it is. */
TEST(ReleaseCheck, AnotherReleasesJarSwappedInIsNeverPatched) {
  TempDir tmp;
  std::string other = tmp / "other/";
  ASSERT_TRUE(copy_fixture_ide("1.0-rc2", "wrong-cksum", other));
  const std::string foreign = read_file(other + "lib/pde.jar");
  std::string dir = tmp / "Arduino/";
  prepare("1.0-rc2", dir);
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  write_file(dir + "lib/pde.jar", foreign);
  std::vector<std::string> listed = tree_list(dir);
  EXPECT_EQ(install_begin(dir.c_str()), -1);
  EXPECT_EQ(std::string(last_error_text),
            "\"" + dir + "\" no longer holds the Arduino 1.0-rc2 detected: its \"lib/pde.jar\" is "
            "another release's. Choose the folder again.");
  EXPECT_EQ(tree_list(dir), listed);
#ifndef _WIN32
  std::string d2 = tmp / "Arduino2/";
  prepare("1.0-rc2", d2);
  int to = -1, from = -1;
  pid_t pid = start_install(d2, "--pause-after", "0", &to, &from);
  ASSERT_GT(pid, 0);
  std::string seen;
  ASSERT_TRUE(wait_for_text(from, "paused", &seen)) << seen;
  write_file(d2 + "lib/pde.jar", foreign);
  ASSERT_EQ(write(to, "go\n", 3), 3);
  close(to);
  wait_for_text(from, "\n\n", &seen); /* to the end of its output */
  close(from);
  waitpid(pid, nullptr, 0);
  EXPECT_NE(seen.find("Unable to open file \"lib/pde.jar\": it is no longer the jar of Arduino "
                      "1.0-rc2."),
            std::string::npos)
      << seen;
  EXPECT_TRUE(read_file(d2 + "lib/pde.jar") == foreign) << "the other release's jar was patched";
#endif
}

/* ---- links, run as root ---------------------------------------------- */

#ifndef _WIN32
class Confined : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS("root and POSIX links");
#ifndef _WIN32
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
#endif
    dir = tmp / "Arduino/";
    outside = tmp / "outside/";
    prepare("1.0-rc2", dir);
    make_dirs(outside);
    ASSERT_EQ(detect_version(dir.c_str()), 1);
    selected_libraries = {"Metro"};
  }
  void TearDown() override { plat_effective_uid = saved_uid; }
  /* A run as the page makes it; the index that failed, or -1. */
  int run() {
    if (install_begin(dir.c_str()) != 0) return -2;
    int failed = -1;
    for (int i = 0; i < PAYLOAD_COUNT && failed < 0; i++)
      if (install_entry(dir.c_str(), i) < 0) failed = i;
    install_end();
    return failed;
  }
  TempDir tmp;
  std::string dir, outside;
  unsigned (*saved_uid)(void) = plat_effective_uid;
};

unsigned user_uid(void) { return 1000; }

/* A hard link at a payload file: the file is replaced, the outside file
** it shared its data with keeps its bytes. */
TEST_F(Confined, AHardLinkAtAPayloadFileLeavesTheOutsideFile) {
  std::string victim = outside + "victim.txt", place = dir + "hardware/tools/avr/bin/tolvex.exe";
  write_file(victim, "root's own file\n");
  make_dirs(dir + "hardware/tools/avr/bin/");
  ASSERT_EQ(link(victim.c_str(), place.c_str()), 0);
  EXPECT_EQ(run(), -1) << last_error_text;
  EXPECT_EQ(read_file(victim), "root's own file\n");
  EXPECT_EQ(read_file(place), payload_bytes(payload_index("tolvex.exe")));
}

/* A link at the board list to a root-only file, and hardware/tolvex
** linked to a folder outside: the check before writing names the link,
** and nothing is written at all (no patched jar without board files),
** read through it, or deleted outside. */
TEST_F(Confined, LinksBelowTheFolderStopTheRunAndAreNamed) {
  struct Case {
    const char *what, *link, *message;
    bool folder;
  } cases[] = {
      {"the board list", "hardware/tolvex/boards.txt",
       "\"hardware/tolvex/boards.txt\" is a link. Run as administrator, the installer follows "
       "no link inside the Arduino folder.",
       false},
      {"the board family's folder", "hardware/tolvex",
       "\"hardware/tolvex\" is a link. Run as administrator, the installer follows no link "
       "inside the Arduino folder.",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    dir = t / "Arduino/";
    outside = t / "outside/";
    prepare("1.0-rc2", dir);
    ASSERT_EQ(detect_version(dir.c_str()), 1);
    std::string secret = outside + "secret.txt";
    write_file(secret, "tolvex9.name=root only\nsecret=1\n");
    chmod(secret.c_str(), 0600);
    write_file(outside + "cores/tolvex/old.c", "not the installer's\n");
    std::string link_at = dir + c.link;
    support::remove_tree(link_at);
    ASSERT_TRUE(support::make_link(c.folder ? outside : secret, link_at, c.folder));
    std::map<std::string, std::string> before = tree_files(outside);
    std::vector<std::string> listed = tree_list(outside);
    std::vector<std::string> inside = tree_list(dir);
    std::string jar = read_file(dir + "lib/pde.jar");
    EXPECT_EQ(run(), -2);
    EXPECT_EQ(tree_list(dir), inside) << "written before the check";
    EXPECT_TRUE(read_file(dir + "lib/pde.jar") == jar) << "the jar patched";
    EXPECT_STREQ(last_error_text, c.message);
    EXPECT_EQ(install_cause, INSTALL_CAUSE_LINK);
    EXPECT_EQ(tree_list(outside), listed);
    EXPECT_EQ(tree_files(outside), before);
    EXPECT_TRUE(is_link(link_at));
    for (const std::string &rel : tree_list(dir)) /* the links themselves not read */
      if (rel.back() != '/' && !is_link(dir + rel)) {
        EXPECT_EQ(read_file(dir + rel).find("secret=1"), std::string::npos) << rel;
      }
  }
}

/* The jar's temporary name taken by a link to a root-only file before the
** run: the link is removed, never followed; the new jar keeps the old
** one's permissions and owner, and the root-only file is untouched. */
TEST_F(Confined, TheJarsTemporaryNameRacedByALinkIsNeverFollowed) {
  std::string secret = outside + "secret", jar = dir + "lib/pde.jar";
  write_file(secret, "root only\n");
  chmod(secret.c_str(), 0600);
  ASSERT_EQ(chown(jar.c_str(), 1000, 1000), 0);
  ASSERT_EQ(chmod(jar.c_str(), 0664), 0);
  ASSERT_TRUE(support::make_link(secret, dir + "lib/" TEMP_NAME));
  EXPECT_EQ(run(), -1) << last_error_text;
  struct stat st, s;
  ASSERT_EQ(lstat(jar.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(st.st_uid, 1000u);
  EXPECT_EQ(st.st_gid, 1000u);
  ASSERT_EQ(stat(secret.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(secret), "root only\n");
  EXPECT_FALSE(exists(dir + "lib/" TEMP_NAME));
}

/* The chosen folder swapped for a link to another IDE (a root-owned
** copy) while a run as root works on it, at points from just after the
** lock to the end of the entries; and lib/, the jar's folder, swapped for
** a link to a folder outside before the jar is written. Nothing outside
** changes: the run goes on in the folder it opened, or stops naming the
** link. */
TEST_F(Confined, SwapsOfTheFolderOrTheJarsFolderForALinkNeverReachOutside) {
  std::string other = tmp / "other/";
  prepare("1.0-rc2", other);
  std::map<std::string, std::string> other_before = tree_files(other);
  std::vector<std::string> other_listed = tree_list(other);
  int first_class = -1, last_class = -1;
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (strstr(payload_name[i], "1.0-rc2/WINDOWS/") == payload_name[i] &&
        strstr(payload_name[i], ".class")) {
      if (first_class < 0) first_class = i;
      last_class = i;
    }
  ASSERT_GE(first_class, 0);
  struct Case {
    std::string swapped;
    int point;
  } cases[] = {{"", 0},
               {"", PAYLOAD_COUNT / 3},
               {"", first_class},
               {"", last_class + 1},
               {"", PAYLOAD_COUNT - 1},
               {"lib", 0},
               {"lib", first_class}};
  int round = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE((c.swapped.empty() ? "the folder" : c.swapped) + " swapped after " +
                 std::to_string(c.point) + " entries");
    std::string chosen = tmp / ("chosen" + std::to_string(round) + "/");
    std::string moved = tmp / ("moved" + std::to_string(round++) + "/");
    prepare("1.0-rc2", chosen);
    std::string swap_from = chosen + c.swapped, swap_to = c.swapped.empty() ? moved : moved + "lib";
    std::string target = c.swapped.empty() ? other : other + "lib";
    if (!c.swapped.empty()) make_dirs(moved);
    int to = -1, from = -1;
    pid_t pid = start_install(chosen, "--pause-after", std::to_string(c.point), &to, &from);
    ASSERT_GT(pid, 0);
    std::string seen;
    ASSERT_TRUE(wait_for_text(from, "paused", &seen)) << seen;
    while (swap_from.back() == '/') swap_from.pop_back();
    while (swap_to.back() == '/') swap_to.pop_back();
    fs::rename(swap_from, swap_to);
    ASSERT_TRUE(support::make_link(target, swap_from, true));
    ASSERT_EQ(write(to, "go\n", 3), 3);
    close(to);
    std::string rest;
    wait_for_text(from, "\n\n", &rest); /* to the end of its output */
    close(from);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(tree_list(other), other_listed);
    EXPECT_TRUE(tree_files(other) == other_before) << "the other IDE changed";
    seen += rest;
    if (c.swapped.empty()) {
      EXPECT_NE(seen.find("installed"), std::string::npos) << seen;
      EXPECT_NE(read_file(moved + "hardware/tolvex/boards.txt").find("user.name=Mine"),
                std::string::npos);
    } else if (seen.find("installed") == std::string::npos) {
      EXPECT_NE(seen.find("\"lib\" is a link"), std::string::npos) << "[" << seen << "]";
    }
  }
}

/* A run as root killed half way leaves files and folders of root's in
** the user's folder: the user's own run then says so and what to do,
** writes nothing, and a run as root finishes the install. */
TEST_F(Confined, AKilledElevatedRunIsFinishedWithAdministratorRights) {
  if (!can_run("setpriv --version")) GTEST_SKIP() << "no setpriv";
  ASSERT_EQ(chmod(tmp.path.c_str(), 0755), 0);
  ASSERT_EQ(support::run_command("chown -R nobody " + support::quote_arg(dir)), 0);
  int to = -1, from = -1;
  pid_t pid = start_install(dir, "--pause-after", std::to_string(PAYLOAD_COUNT / 2), &to, &from);
  ASSERT_GT(pid, 0);
  std::string seen;
  ASSERT_TRUE(wait_for_text(from, "paused", &seen)) << seen;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(to);
  close(from);
  std::vector<std::string> listed = tree_list(dir);
  std::string out;
  const std::string as_user = "ASAN_OPTIONS=detect_leaks=0 setpriv --reuid=nobody --regid=nogroup "
                              "--clear-groups ";
  EXPECT_EQ(run_install(dir, "", &out, as_user), 1) << out;
  EXPECT_NE(out.find(ADMIN_LEFT_TEXT), std::string::npos) << out;
  EXPECT_EQ(tree_list(dir), listed) << "the user's run wrote";
  EXPECT_EQ(run_install(dir, "", &out), 0) << out;
}

/* What stands in the run's way is named: a folder where a temporary file
** goes (by the check, before anything is written). */
TEST_F(Confined, AFolderAtATemporaryNameIsNamed) {
  make_dirs(dir + "lib/" TEMP_NAME "/");
  std::vector<std::string> listed = tree_list(dir);
  EXPECT_EQ(run(), -2);
  EXPECT_STREQ(last_error_text, "Unable to open file \"lib/pde.jar\": a folder \"lib/" TEMP_NAME
                                "\" stands where its temporary file goes.");
  EXPECT_EQ(tree_list(dir), listed);
}

/* As an ordinary user, a hardware/ folder linked elsewhere installs as
** before. */
TEST_F(Confined, AnOrdinaryUsersLinkedFolderStillInstalls) {
  plat_effective_uid = user_uid;
  std::string elsewhere = outside + "hardware/";
  fs::rename(dir + "hardware", elsewhere);
  ASSERT_TRUE(support::make_link(elsewhere, dir + "hardware", true));
  EXPECT_EQ(run(), -1) << last_error_text;
  EXPECT_EQ(read_file(elsewhere + "tools/avr/bin/tolvex.exe"),
            payload_bytes(payload_index("tolvex.exe")));
  EXPECT_NE(read_file(elsewhere + "tolvex/boards.txt").find("user.name=Mine"), std::string::npos);
}
#endif

}  // namespace
