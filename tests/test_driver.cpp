/*
** The driver subsystem over stand-in systems made by each test: the
** presence check (renamed and altered copies in the store, a store that
** cannot be listed, a temporary folder that cannot be written), the
** installation and its message, and the device update with its counts;
** the progress reports of each, which leave every answer as it is.
*/
#include <string.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core.h"
#include "driver_int.h"
#include "platform.h"
#include "test_support.h"
#include "test_system_support.h"

namespace {

const char PAYLOAD_INF[] = "cdc_acm_class.inf";
const char ID[] = "USB\\Class_02&SubClass_02&Prot_01";
std::string watched_root_for_walk;

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

void clear_inf_list(void) {
  for (int i = 0; i < inf_list.count; i++) free(inf_list.path[i]);
  memset(&inf_list, 0, sizeof inf_list);
}

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS("runs over the POSIX stand-in's system folder (test_driver_windows asks "
                    "the real system)");
    clear_inf_list();
    dir = support::make_temp_folder("tolvex_driver");
    system.make(dir);
    inf = payload_text(PAYLOAD_INF);
    ASSERT_FALSE(inf.empty());
  }
  void TearDown() override {
    clear_inf_list();
    if (!dir.empty()) support::remove_tree(dir);
  }
  std::string device_line(const char *instance, int present, const char *flags, const char *hw,
                          const char *compatible, const char *bound = "") {
    return std::string(instance) + "\t" + std::to_string(present) + "\t" + flags + "\t" + hw +
           "\t" + compatible + "\t" + bound + "\n";
  }
  std::string dir, inf;
  StandInSystem system;
};

/* ---- presence check -------------------------------------------------- */

struct StoreCase {
  const char *what;
  const char *store_name;
  const char *from, *to;  /* a change of the payload INF's text ("" none) */
  int missing;
};

const StoreCase store_cases[] = {
    {"renamed copy", "oem7.inf", "", "", 0},
    {"copy under any name", "usbser-tolvex.inf", "", "", 0},
    {"differs only outside [Version]", "oem1.inf", "[DeviceList]\n", "[DeviceList]\n%DEVICE%=X,Y\n",
     0},
    {"comment changed", "oem1.inf", "; cdc_acm_class.inf", "; another comment", 0},
    {"DriverVer changed", "oem1.inf", "DriverVer=01/15/2012,1.0.1.0", "DriverVer=01/16/2012,1.0.1.0",
     1},
    {"provider string changed", "oem1.inf", "PROVIDER=\"Tolvex\"", "PROVIDER=\"Other\"", 1},
    {"not a Windows NT style INF", "oem1.inf", "Signature=\"$Windows NT$\"", "Signature=\"x\"", 1},
};

TEST_F(Driver, PresenceFollowsTheVersionTextOfTheStore) {
  for (const StoreCase &c : store_cases) {
    SCOPED_TRACE(c.what);
    clear_inf_list();
    std::filesystem::remove_all(system.root + "inf");
    std::filesystem::create_directories(system.root + "inf");
    system.add_inf("other.inf", "[Version]\nSignature=\"$Windows NT$\"\nClass=Net\n");
    system.add_inf(c.store_name, *c.from ? replaced(inf, c.from, c.to) : inf);
    ASSERT_EQ(extract_infs(), 1);
    EXPECT_EQ(check_infs_installed(), c.missing);
    EXPECT_EQ(inf_list.installed[0], c.missing ? 0 : 1);
  }
}

TEST_F(Driver, EmptyStoreMeansMissing) {
  ASSERT_EQ(extract_infs(), 1);
  EXPECT_EQ(check_infs_installed(), 1);
  EXPECT_EQ(inf_is_installed(inf_list.path[0]), 0);
}

TEST_F(Driver, StoreThatCannotBeListedMeansMissing) {
  system.add_inf("oem0.inf", inf);
  std::filesystem::remove_all(system.root + "inf");
  write_text(system.root + "inf", "a file where the store should be");
  ASSERT_EQ(extract_infs(), 1);
  EXPECT_EQ(check_infs_installed(), 1);
}

TEST_F(Driver, ExtractionWritesThePayloadInfIntoAPrivateTemporaryFolder) {
  ASSERT_EQ(extract_infs(), 1);
  std::string path = inf_list.path[0];
  EXPECT_EQ(path.rfind(system.tmp + "/tolvexkit-", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - strlen(PAYLOAD_INF)), PAYLOAD_INF);
  EXPECT_EQ(read_text(path), inf);
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  auto perms = std::filesystem::status(folder).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  EXPECT_EQ(inf_list.installed[0], 0);
  EXPECT_EQ(inf_list.extracted[0], 1);
}

TEST_F(Driver, SecondExtractionWritesNothingAgain) {
  ASSERT_EQ(extract_infs(), 1);
  std::string path = inf_list.path[0];
  std::filesystem::remove(path);
  EXPECT_EQ(extract_infs(), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(inf_list.count, 1);
}

/* An INF that cannot be written counts as missing (not as installed), and
** installing it shows why it cannot be: no temporary folder could be made
** under $TMPDIR, and why. Nothing is written anywhere else (no "C:\"
** folder, no INF in the working folder). */
TEST_F(Driver, UnwritableTemporaryFolderIsReportedNotHidden) {
  struct Case {
    const char *what, *tmpdir, *why;
  };
  const Case cases[] = {
      {"TMPDIR names a file", "/a-file", "Not a directory"},
      {"TMPDIR names no folder", "/no/such/folder", "No such file or directory"},
  };
  write_text(dir + "/a-file", "not a folder");
  std::filesystem::path work = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clear_inf_list();
    system.add_inf("oem0.inf", inf);
    set_env("TMPDIR", dir + c.tmpdir);
    ASSERT_EQ(extract_infs(), 1);
    EXPECT_EQ(inf_list.extracted[0], 0);
    EXPECT_EQ(check_infs_installed(), 1);
    set_error("%s", "");
    EXPECT_EQ(install_infs(), -1);
    EXPECT_EQ(std::string(last_error_text), "No temporary folder could be made under $TMPDIR (\"" +
                                                dir + c.tmpdir + "\"): " + c.why + ".");
    EXPECT_EQ(inf_list.installed[0], 0);
    std::vector<std::string> here;
    for (auto &e : std::filesystem::directory_iterator(dir)) here.push_back(e.path().filename().string());
    std::sort(here.begin(), here.end());
    EXPECT_EQ(here, std::vector<std::string>({"a-file", "system", "tmp"}));
  }
  std::filesystem::current_path(work);
}

/* A FIFO (or anything that is not a regular file) in the store, or where
** a file is read, is skipped, and no open waits on it: the check ends and
** still finds the copy beside it. Should it wait, the test opens the FIFO
** itself so that the check can end, and fails. */
TEST_F(Driver, AFifoInTheStoreIsSkippedWithoutWaiting) {
  ASSERT_TRUE(support::make_fifo(system.root + "inf/oem0.inf"));
  ASSERT_TRUE(support::make_fifo(system.root + "devices.txt"));
  std::filesystem::create_directories(system.root + "inf/oem1.inf");
  system.add_inf("oem2.inf", inf);
  ASSERT_EQ(extract_infs(), 1);
  auto check = std::async(std::launch::async, [] {
    int missing = check_infs_installed();
    int updated = update_all_drivers();
    return missing * 100 + updated;
  });
  if (check.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::ofstream(system.root + "inf/oem0.inf") << "";
    std::ofstream(system.root + "devices.txt") << "";
    FAIL() << "the check waited on a FIFO";
  }
  EXPECT_EQ(check.get(), 0);  /* installed (the copy in oem2.inf); no device */
  std::string path = system.root + "inf/oem0.inf";
  EXPECT_EQ(plat_inf_open(path.c_str()), nullptr);
  EXPECT_EQ(plat_inf_open("oem0.inf"), nullptr);
}

TEST_F(Driver, ReadInfVersionJoinsTheLineTexts) {
  std::string path = dir + "/x.inf";
  write_text(path, inf);
  char out[INF_TEXT_SIZE];
  int n = read_inf_version(path.c_str(), out, sizeof out);
  const char want[] =
      "$Windows NT$Ports{4D36E978-E325-11CE-BFC1-08002BE10318}Tolvex01/15/2012,1.0.1.0";
  EXPECT_EQ(n, (int)strlen(want));
  EXPECT_STREQ(out, want);
  /* A line that does not fit is left out, the later ones still tried. */
  n = read_inf_version(path.c_str(), out, 20);
  EXPECT_STREQ(out, "$Windows NT$Ports");
  EXPECT_EQ(read_inf_version((dir + "/missing.inf").c_str(), out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

/* ---- installation ---------------------------------------------------- */

TEST_F(Driver, InstallCopiesIntoTheStoreOnceAndFlagsTheEntry) {
  ASSERT_EQ(extract_infs(), 1);
  ASSERT_EQ(check_infs_installed(), 1);
  ASSERT_EQ(install_infs(), 0);
  EXPECT_EQ(inf_list.installed[0], 1);
  ASSERT_EQ(system.store(), std::vector<std::string>({"oem0.inf"}));
  EXPECT_EQ(read_text(system.root + "inf/oem0.inf"), inf);
  EXPECT_EQ(check_infs_installed(), 0);
  inf_list.installed[0] = 0;
  ASSERT_EQ(install_infs(), 0);  /* the same bytes are not stored twice */
  EXPECT_EQ(system.store(), std::vector<std::string>({"oem0.inf"}));
}

/* A copy killed half-way through its write leaves no partial oemN.inf:
** the bytes go to a temporary file that the store does not list, and
** only a whole copy gets its name. The next copy stores it whole. */
TEST_F(Driver, CopyKilledHalfWayLeavesNoPartialInf) {
#ifdef _WIN32
  GTEST_SKIP() << "a file size limit that kills the writer is POSIX's";
#else
  GTEST_FLAG_SET(death_test_style, "fast");
  ASSERT_EQ(extract_infs(), 1);
  ASSERT_GT(inf.size(), 200u);
  EXPECT_EXIT(
      {
        support::limit_file_size(100);
        plat_copy_inf_to_store(inf_list.path[0]);
        _exit(0);
      },
      testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(system.store(), std::vector<std::string>({".copy.tmp"}));
  size_t needed = 0;
  char names[64];
  ASSERT_EQ(plat_installed_inf_list(names, sizeof names, &needed), 0);
  EXPECT_EQ(needed, 1u);  /* the empty list */
  ASSERT_EQ(plat_copy_inf_to_store(inf_list.path[0]), 0);
  EXPECT_EQ(system.store(), std::vector<std::string>({"oem0.inf"}));
  EXPECT_EQ(read_text(system.root + "inf/oem0.inf"), inf);
#endif
}

TEST_F(Driver, AllInstalledMakesNoSystemCall) {
  ASSERT_EQ(extract_infs(), 1);
  inf_list.installed[0] = 1;
  /* Every call of the stand-in would fail on a system root that is a file. */
  write_text(dir + "/root-file", "");
  set_env("TOLVEXKIT_SYSTEM_ROOT", dir + "/root-file");
  set_error("%s", "untouched");
  EXPECT_EQ(install_infs(), 0);
  EXPECT_STREQ(last_error_text, "untouched");
}

TEST_F(Driver, FailedCopyGivesTheCodeInEightHexDigitsAndThePathLiterally) {
  std::string odd = dir + "/50%s%d%n";
  std::filesystem::create_directories(odd);
  set_env("TMPDIR", odd);
  ASSERT_EQ(extract_infs(), 1);
  std::filesystem::remove_all(system.root + "inf");
  write_text(system.root + "inf", "not a folder");
  ASSERT_EQ(install_infs(), -1);
  std::string want = std::string("Driver Installation Failed.\nAn error occurred while installing "
                                 "an INF file:\n") +
                     inf_list.path[0] +
                     "\nWindows error: 00000003 = \"The system cannot find the path specified.\"";
  EXPECT_EQ(std::string(last_error_text), want.substr(0, ERROR_TEXT_SIZE - 1));
  EXPECT_EQ(inf_list.installed[0], 0);
}

/* ---- devices ----------------------------------------------------------- */

struct DeviceCase {
  const char *what;
  int present;
  const char *hardware, *compatible;
  int count;              /* update_devices_for_id */
  const char *flags;      /* afterwards */
  const char *bound;      /* afterwards */
};

const DeviceCase device_cases[] = {
    {"present, id in hardware ids", 1, ID, "", 1, "0", "oem0.inf"},
    {"present, id in compatible ids", 1, "USB\\VID_0000&PID_7E57", ID, 1, "0", "oem0.inf"},
    {"absent, id in compatible ids", 0, "USB\\VID_0000&PID_7E57", ID, 1, "20", ""},
    {"absent, id in both lists", 0, ID, ID, 2, "20", ""},
    {"absent, id in other letter case", 0, "usb\\class_02&subclass_02&prot_01", "", 1, "20", ""},
    {"absent, among other ids", 0, "USB\\VID_1;USB\\Class_02&SubClass_02&Prot_01;USB\\Class_02",
     "", 1, "20", ""},
    {"absent, another class", 0, "USB\\Class_02&SubClass_02", "USB\\Class_02", 0, "0", ""},
    {"present, another class", 1, "USB\\Class_03", "", 0, "0", ""},
};

TEST_F(Driver, DeviceUpdateCountsUpdatesAndReinstallFlags) {
  ASSERT_EQ(extract_infs(), 1);
  for (const DeviceCase &c : device_cases) {
    SCOPED_TRACE(c.what);
    system.set_devices(device_line("USB\\VID_0000\\1", c.present, "0", c.hardware, c.compatible));
    EXPECT_EQ(update_devices_for_id(inf_list.path[0], ID), c.count);
    EXPECT_EQ(system.devices(),
              device_line("USB\\VID_0000\\1", c.present, c.flags, c.hardware, c.compatible,
                          c.bound));
  }
}

TEST_F(Driver, FlaggingKeepsTheOtherFlagsAndTheOtherLines) {
  ASSERT_EQ(extract_infs(), 1);
  std::string other = device_line("PCI\\X", 1, "400", "PCI\\X", "");
  system.set_devices("malformed line\n" + other +
                     device_line("USB\\B", 0, "1c01", "USB\\B", ID));
  EXPECT_EQ(update_devices_for_id(inf_list.path[0], ID), 1);
  EXPECT_EQ(system.devices(), "malformed line\n" + other +
                                  device_line("USB\\B", 0, "1c21", "USB\\B", ID));
}

/* Lines are handled by length: a NUL byte inside one makes it no device,
** and it is written back as it was, with every line after it. */
TEST_F(Driver, ANulByteInTheDeviceListLosesNoLine) {
  ASSERT_EQ(extract_infs(), 1);
  std::string with_nul = std::string("USB\\N\t0\t0\t") + ID + std::string("\0x\t\t\n", 5);
  std::string present = device_line("USB\\P", 1, "0", "USB\\P", "");
  std::string list = device_line("USB\\A", 0, "0", ID, "") + with_nul + present +
                     device_line("USB\\B", 0, "4", "", ID) + "last line without its end";
  system.set_devices(list);
  EXPECT_EQ(update_devices_for_id(inf_list.path[0], ID), 2);
  EXPECT_EQ(system.devices(), device_line("USB\\A", 0, "20", ID, "") + with_nul + present +
                                  device_line("USB\\B", 0, "24", "", ID) +
                                  "last line without its end");
}

/* One walk writes the list once, at its end: at every report between two
** devices the file is still as it was, and afterwards every absent device
** is flagged. */
std::string list_during_walk;
bool list_changed_during_walk;
void watch_the_list(int stage, long, long) {
  if (stage != DRIVER_WALKING_DEVICES) return;
  if (read_text(watched_root_for_walk + "devices.txt") != list_during_walk)
    list_changed_during_walk = true;
}

TEST_F(Driver, AWalkWritesTheListOnceAtItsEnd) {
  ASSERT_EQ(extract_infs(), 1);
  std::string lines, flagged;
  for (int i = 0; i < 50; i++) {
    std::string instance = "USB\\D" + std::to_string(i);
    lines += device_line(instance.c_str(), 0, "0", ID, "");
    flagged += device_line(instance.c_str(), 0, "20", ID, "");
  }
  system.set_devices(lines);
  list_during_walk = lines;
  list_changed_during_walk = false;
  watched_root_for_walk = system.root;
  driver_progress_ms = 0;
  driver_progress_hook = watch_the_list;
  int count = update_devices_for_id(inf_list.path[0], ID);
  driver_progress_hook = nullptr;
  driver_progress_ms = DRIVER_PROGRESS_MS;
  EXPECT_EQ(count, 50);
  EXPECT_FALSE(list_changed_during_walk);
  EXPECT_EQ(system.devices(), flagged);
  EXPECT_FALSE(std::filesystem::exists(system.root + "devices.tmp"));
}

TEST_F(Driver, InstallationUpdatesDevicesAndUpdateDriverCountsThem) {
  system.set_devices(device_line("USB\\A", 1, "0", ID, "") + device_line("USB\\B", 0, "0", "", ID));
  ASSERT_EQ(extract_infs(), 1);
  EXPECT_EQ(update_all_drivers(), 0);  /* nothing installed yet */
  ASSERT_EQ(install_infs(), 0);
  EXPECT_EQ(system.devices(), device_line("USB\\A", 1, "0", ID, "", "oem0.inf") +
                                  device_line("USB\\B", 0, "20", "", ID));
  EXPECT_EQ(update_all_drivers(), 2);
}

TEST_F(Driver, NoDevicesNoUpdates) {
  ASSERT_EQ(extract_infs(), 1);
  ASSERT_EQ(install_infs(), 0);
  EXPECT_EQ(update_all_drivers(), 0);
}

TEST_F(Driver, OnlyDriverInstallLinesWithAnIdentifierCount) {
  std::string path = dir + "/lines.inf";
  write_text(path,
             "[Version]\nSignature=\"$Windows NT$\"\n"
             "[DeviceList]\n"
             "%A%=DriverInstall,USB\\ONE\n"
             "%A%=DriverInstall,\n"
             "%A%=driverinstall,USB\\TWO\n"
             "%A%=Other,USB\\THREE\n"
             "%A%=DriverInstall , USB\\FOUR\n"
             "[DeviceList.NTamd64]\n%A%=DriverInstall,USB\\FIVE\n"
             "[Strings]\nA=\"Board\"\n");
  system.set_devices(device_line("1", 0, "0", "USB\\ONE", "") + device_line("2", 0, "0", "USB\\TWO", "") +
                     device_line("3", 0, "0", "USB\\THREE", "") +
                     device_line("4", 0, "0", "USB\\FOUR", "") +
                     device_line("5", 0, "0", "USB\\FIVE", ""));
  EXPECT_EQ(update_inf_devices(path.c_str()), 2);  /* ONE and FOUR (blanks dropped) */
  EXPECT_EQ(update_inf_devices((dir + "/missing.inf").c_str()), 0);
}

/* ---- progress reports ---------------------------------------------------- */

struct Report {
  int stage;
  long done, total;
  bool operator==(const Report &o) const {
    return stage == o.stage && done == o.done && total == o.total;
  }
};

std::vector<Report> reports;
/* What the hook finds in the stand-in when it is called. */
std::string watched_root;
int store_files_seen = -1;
bool change_in_progress_seen;

void record_report(int stage, long done, long total) {
  reports.push_back({stage, done, total});
  if (stage == DRIVER_COPYING_INF) {
    store_files_seen = 0;
    std::error_code ignored;
    for (auto &e : std::filesystem::directory_iterator(watched_root + "inf", ignored)) {
      (void)e;
      store_files_seen++;
    }
  }
  if (std::filesystem::exists(watched_root + "devices.tmp")) change_in_progress_seen = true;
}

class Progress : public Driver {
 protected:
  void SetUp() override {
    Driver::SetUp();
    reports.clear();
    watched_root = system.root;
    store_files_seen = -1;
    change_in_progress_seen = false;
    driver_progress_ms = 0;  /* every step reports */
  }
  void TearDown() override {
    driver_progress_hook = nullptr;
    driver_progress_ms = DRIVER_PROGRESS_MS;
    Driver::TearDown();
  }
  /* The check without reports, then with; both answers and flags. */
  void check_both_ways(int *plain, int *reported) {
    driver_progress_hook = nullptr;
    *plain = check_infs_installed();
    int plain_flag = inf_list.installed[0];
    driver_progress_hook = record_report;
    *reported = check_infs_installed();
    driver_progress_hook = nullptr;
    EXPECT_EQ(inf_list.installed[0], plain_flag);
  }
};

/* Every file compared is reported once, in order, over both passes (the
** store's oemN.inf copies first, then the rest), and the answer is the
** same as without reports. */
TEST_F(Progress, CheckReportsEachComparedFileAndKeepsItsAnswer) {
  struct Case {
    const char *what;
    const char *copy_name;  /* where the payload INF's copy is ("" none) */
    int missing;
    long compared;
  };
  const Case cases[] = {
      {"no copy: every file compared", "", 1, 5},
      {"copy among the oem files", "oem1.inf", 0, 2},
      {"copy among the others: all oem files first", "b.inf", 0, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clear_inf_list();
    reports.clear();
    std::filesystem::remove_all(system.root + "inf");
    std::filesystem::create_directories(system.root + "inf");
    const char *names[] = {"a.inf", "b.inf", "oem0.inf", "oem1.inf", "oem2.inf"};
    for (int i = 0; i < 5; i++)
      system.add_inf(names[i], strcmp(names[i], c.copy_name) == 0 ? inf : device_class_inf(i));
    ASSERT_EQ(extract_infs(), 1);
    int plain = -1, reported = -1;
    check_both_ways(&plain, &reported);
    EXPECT_EQ(plain, c.missing);
    EXPECT_EQ(reported, c.missing);
    std::vector<Report> want = {{DRIVER_CHECKING_INFS, 0, 5}};
    for (long i = 0; i < c.compared; i++) want.push_back({DRIVER_CHECKING_INFS, i, 5});
    EXPECT_EQ(reports, want);
  }
}

/* Over the benchmark's store of 5,000 INF files the reports come a few a
** second, not once per file, and the answer stays. */
TEST_F(Progress, ReportsOfALargeStoreAreAFewASecond) {
  fill_inf_store(system.root + "inf", 5000, true);
  ASSERT_EQ(extract_infs(), 1);
  driver_progress_ms = DRIVER_PROGRESS_MS;
  driver_progress_hook = record_report;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(check_infs_installed(), 0);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
  driver_progress_hook = nullptr;
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0], (Report{DRIVER_CHECKING_INFS, 0, 5000}));
  EXPECT_LE(reports.size(), (size_t)(1 + ms / DRIVER_PROGRESS_MS + 1)) << ms << " ms";
  for (size_t i = 1; i < reports.size(); i++) {
    EXPECT_GT(reports[i].done, reports[i - 1].done);
    EXPECT_LT(reports[i].done, 5000);
  }
  RecordProperty("check_ms", (int)ms);
  RecordProperty("reports", (int)reports.size());
  driver_progress_hook = nullptr;
  EXPECT_EQ(check_infs_installed(), 0);
}

/* The installation reports before the copy (the store still empty), then
** the device update; every device is reported between two changes of
** the device list, never while one is being written. */
TEST_F(Progress, InstallationAndDeviceUpdateReportBetweenTheirSteps) {
  std::string lines;
  for (int i = 0; i < 4; i++)
    lines += device_line(("USB\\D" + std::to_string(i)).c_str(), 0, "0", ID, "");
  system.set_devices(lines);
  ASSERT_EQ(extract_infs(), 1);
  driver_progress_hook = record_report;
  ASSERT_EQ(install_infs(), 0);
  EXPECT_EQ(store_files_seen, 0);
  std::vector<Report> want = {{DRIVER_COPYING_INF, 0, 1},
                              {DRIVER_UPDATING_DEVICES, 0, -1},
                              {DRIVER_WALKING_DEVICES, 0, -1}};
  for (long i = 0; i < 4; i++) want.push_back({DRIVER_WALKING_DEVICES, i, -1});
  EXPECT_EQ(reports, want);
  EXPECT_FALSE(change_in_progress_seen);
  /* The same count with reports as without. */
  reports.clear();
  EXPECT_EQ(update_all_drivers(), 4);
  EXPECT_EQ(reports.size(), 6u);
  driver_progress_hook = nullptr;
  EXPECT_EQ(update_all_drivers(), 4);
  EXPECT_FALSE(change_in_progress_seen);
}

/* ---- the system's own driver and signed packages ------------------------ */

TEST(SystemDriver, ClassIdentifiersTheSystemDriverMatches) {
  struct Case {
    const char *id;
    int served;
  };
  const Case cases[] = {
      {"USB\\Class_02&SubClass_02&Prot_01", 1},
      {"USB\\Class_02&SubClass_02", 1},
      {"usb\\class_02&subclass_02&prot_ff", 1},
      {"USB\\Class_02&SubClass_02&Prot_00", 1},
      {"USB\\Class_02&SubClass_02&Prot_1", 0},
      {"USB\\Class_02&SubClass_02&Prot_0G", 0},
      {"USB\\Class_02&SubClass_02&Prot_010", 0},
      {"USB\\Class_02&SubClass_02x", 0},
      {"USB\\Class_02&SubClass_0A", 0},
      {"USB\\Class_02", 0},
      {"USB\\Class_0A&SubClass_02", 0},
      {"USB\\VID_0000&PID_7E57", 0},
      {"USB\\VID_0000&PID_7E57&MI_00", 0},
      {"", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(is_class_driver_id(c.id), c.served) << c.id;
}

/* Windows 10 and later have the class driver; Windows 8 and later
** install only signed driver packages. */
TEST(SystemDriver, WhatEachWindowsVersionHasAndRefuses) {
  struct Case {
    unsigned major, minor;
    int has, signed_only;
  };
  const Case cases[] = {{5, 1, 0, 0}, {6, 0, 0, 0}, {6, 1, 0, 0},  {6, 2, 0, 1},
                        {6, 3, 0, 1}, {10, 0, 1, 1}, {11, 0, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    EXPECT_EQ(windows_has_class_driver(c.major, c.minor), c.has);
    EXPECT_EQ(windows_requires_signed_packages(c.major, c.minor), c.signed_only);
  }
}

TEST(SystemDriver, DeviceListLinesNameOneIdentifier) {
  EXPECT_STREQ(device_list_id("DriverInstall,USB\\X"), "USB\\X");
  EXPECT_EQ(device_list_id("DriverInstall,"), nullptr);
  EXPECT_EQ(device_list_id("driverinstall,USB\\X"), nullptr);
  EXPECT_EQ(device_list_id("Other,USB\\X"), nullptr);
}

/* The payload's INF with its [DeviceList] lines replaced by these. */
std::string inf_with_device_list(const std::string &inf, const std::string &lines) {
  size_t at = inf.find("[DeviceList]");
  size_t end = inf.find("\n[", at + 1);
  return inf.substr(0, at) + "[DeviceList]\n" + lines + inf.substr(end);
}

/* Built in: when every identifier of the INF's [DeviceList] is a class
** identifier the system's driver matches. */
TEST_F(Driver, TheClassDriverServesAnInfWhoseIdentifiersItMatches) {
  struct Case {
    const char *what, *lines;
    int served;
  };
  const Case cases[] = {
      {"the payload's INF", nullptr, 1},
      {"class without protocol", "%B%=DriverInstall,USB\\Class_02&SubClass_02\n", 1},
      {"a vendor and product id", "%B%=DriverInstall,USB\\VID_0000&PID_7E57\n", 0},
      {"mixed list",
       "%B%=DriverInstall,USB\\Class_02&SubClass_02&Prot_01\n"
       "%B%=DriverInstall,USB\\VID_0000&PID_7E57\n",
       0},
      {"no identifier", "; none\n", 0},
  };
  ASSERT_NE(inf.find("[DeviceList]"), std::string::npos);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.lines ? inf_with_device_list(inf, c.lines) : inf;
    EXPECT_EQ(inf_served_by_class_driver(bytes.data(), bytes.size()), c.served);
  }
  EXPECT_EQ(inf_served_by_class_driver("", 0), 0);  /* does not open */
}

/* The decision for this Windows reads the INF in the payload: the
** extracted copy plays no part, whether it was changed or never written. */
TEST_F(Driver, BuiltInOnWindows10AndLaterFromTheInfInThePayload) {
  struct Case {
    const char *what, *version;
    int built_in, refused;
  };
  const Case cases[] = {
      {"Windows 10", "10.0.19045", 1, 1}, {"Windows 11", "10.0.22631", 1, 1},
      {"Windows 8.1", "6.3.9600", 0, 1},  {"Windows 8", "6.2.9200", 0, 1},
      {"Windows 7", "6.1.7601", 0, 0},    {"no version file: Windows 7", "", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clear_inf_list();
    std::filesystem::remove(system.root + "version.txt");
    if (*c.version) write_text(system.root + "version.txt", std::string(c.version) + "\n");
    ASSERT_EQ(extract_infs(), 1);
    EXPECT_EQ(infs_served_by_system_driver(), c.built_in);
    EXPECT_EQ(infs_refused_unsigned(), c.refused);
    write_text(inf_list.path[0], inf_with_device_list(inf, "%B%=DriverInstall,USB\\VID_1\n"));
    EXPECT_EQ(infs_served_by_system_driver(), c.built_in);
    inf_list.extracted[0] = 0;
    EXPECT_EQ(infs_served_by_system_driver(), c.built_in);
  }
}

TEST(SignatureRefusal, TheSetupLibrarysSignatureCodes) {
  struct Case {
    unsigned long code;
    int refusal;
  };
  const Case cases[] = {{0xE000022F, 1}, {0xE000023F, 1}, {0xE0000242, 1}, {0xE0000244, 1},
                        {0x800B0100, 1}, {0x80096010, 1}, {0x800B0109, 1}, {0xE0000241, 0},
                        {0xE0000100, 0}, {0x0000000D, 0}, {0x00000005, 0}, {0, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(is_signature_refusal(c.code), c.refusal) << std::hex << c.code;
}

/* Windows 8 and later refuse the unsigned INF: the message keeps the code
** and the system's text and adds one sentence; other failures do not (see
** FailedCopyGivesTheCodeInEightHexDigitsAndThePathLiterally). */
TEST_F(Driver, ASignatureRefusalSaysThisWindowsAcceptsOnlySignedPackages) {
  write_text(system.root + "version.txt", "6.3.9600\n");
  ASSERT_EQ(extract_infs(), 1);
  ASSERT_EQ(install_infs(), -1);
  std::string want = std::string("Driver Installation Failed.\nAn error occurred while installing "
                                 "an INF file:\n") +
                     inf_list.path[0] +
                     "\nWindows error: E000022F = \"The third-party INF does not contain digital "
                     "signature information.\"\nThis version of Windows accepts only signed "
                     "driver packages, and this one is not signed.";
  EXPECT_EQ(std::string(last_error_text), want);
  EXPECT_TRUE(system.store().empty());
  write_text(system.root + "version.txt", "6.1.7601\n");
  EXPECT_EQ(install_infs(), 0);
  EXPECT_EQ(system.store(), std::vector<std::string>({"oem0.inf"}));
}

/* ---- multi-strings ---------------------------------------------------- */

TEST(MultiSz, MatchesWholeStringsIgnoringCaseWithinTheSize) {
  struct Case {
    const char *what;
    const char *bytes;
    size_t size;
    const char *id;
    int want;
  };
  static const char list[] = "USB\\VID_1\0usb\\class_02\0\0";
  static const char unterminated[] = {'A', 'B', 'C', 'x', 'y'};
  const Case cases[] = {
      {"second string", list, sizeof list, "USB\\Class_02", 1},
      {"cut before it", list, 12, "USB\\Class_02", 0},
      {"empty list", "\0", 1, "USB\\Class_02", 0},
      {"prefix only", "usb\\class_02x\0\0", 15, "USB\\Class_02", 0},
      {"longer id than the string", "usb\0\0", 5, "USB\\Class_02", 0},
      {"unterminated, cut at the size", unterminated, 3, "abc", 1},
      {"unterminated, the whole of it", unterminated, 5, "ABCXY", 1},
      {"unterminated, not there", unterminated, 5, "ABC", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(multi_sz_contains(c.bytes, c.size, c.id), c.want) << c.what;
}

}  // namespace
