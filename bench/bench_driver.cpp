/*
** bench_driver: the driver presence check over stand-in INF stores of
** 100, 1,000 and 5,000 INF files of about 4 KB (a [Version] of five
** lines, then the sections an INF of a device class has), once with a
** copy of the payload's INF as the last file of the store and once with
** none, beside the floor of that work: listing the store and reading
** every file of it once.
**
** And the cost of the progress reports, on a store whose check lasts
** long enough for more than ten reports (50,000 files or more, as many
** as this machine needs for a check of 2 s): the check with the
** driver page's own hook, which redraws the real window (shown on the
** driver page, its bar showing), beside the same check without reports,
** the two back to back in every repetition (reports_pair: the time is
** both; the figures are each and their ratio).
**
**   bench_driver [harness options, alternate.h]
**
** Needs a display (xvfb-run -a -s -noreset bench/bench_driver). The
** stores are made in a temporary folder that is removed at the end.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include <FL/Fl.H>

#include "alternate.h"
#include "core.h"
#include "driver.h"
#include "test_support.h"
#include "test_system_support.h"
#include "ui_int.h"
#include "window_support.h"

namespace fs = std::filesystem;

namespace {

fs::path root;
std::string home;
const int STORE_SIZES[] = {100, 1000, 5000};
enum { FIRST_REPORTS_STORE = 50000, MOST_REPORTS_STORE = 400000, LEAST_REPORTS = 10 };
const double REPORTS_CHECK_SECONDS = 2.0;
int reports_store = FIRST_REPORTS_STORE;

std::string store_root(int size, bool with_copy) {
  return (root / ("store" + std::to_string(size) + (with_copy ? "-copy" : "-none"))).string();
}

void use_store(int size, bool with_copy) {
  support::set_env("TOLVEXKIT_SYSTEM_ROOT", store_root(size, with_copy));
}

double presence_check(int size, bool with_copy) {
  use_store(size, with_copy);
  bench::Stopwatch watch;
  int missing = check_infs_installed();
  double s = watch.seconds();
  if (missing != (with_copy ? 0 : 1)) bench::fail("unexpected answer of the presence check");
  return s;
}

/* The floor: the store listed, then every file of it read once. */
double list_and_read(int size) {
  static char buf[1 << 16];
  fs::path store = fs::path(store_root(size, false)) / "inf";
  bench::Stopwatch watch;
  std::vector<std::string> paths;
  for (auto &e : fs::directory_iterator(store)) paths.push_back(e.path().string());
  size_t total = 0;
  for (const std::string &p : paths) {
    FILE *f = fopen(p.c_str(), "rb");
    if (!f) bench::fail("cannot read " + p);
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) total += n;
    fclose(f);
  }
  double s = watch.seconds();
  if (paths.size() != (size_t)size || total == 0) bench::fail("the store is not whole");
  return s;
}

long reports;
void count_and_show(int stage, long done, long total) {
  reports++;
  show_driver_progress(stage, done, total);
}

/* The check with the page's reports or without any: its seconds. */
double reported_check(bool with_reports) {
  use_store(reports_store, false);
  reports = 0;
  driver_progress_hook = with_reports ? count_and_show : nullptr;
  bench::Stopwatch watch;
  int missing = check_infs_installed();
  double s = watch.seconds();
  driver_progress_hook = nullptr;
  if (missing != 1) bench::fail("unexpected answer of the presence check");
  if (with_reports && reports < LEAST_REPORTS)
    bench::fail("only " + std::to_string(reports) + " reports: the store is too small");
  return s;
}

/* A second-long check meets whatever else the machine does: each
** repetition runs the check with the reports and without, back to back
** in turns, and records both and their ratio, whose median stays put
** where the times themselves wander. */
long pair_turn;
double reported_pair(const std::string &name) {
  bool with_first = (pair_turn++ & 1) != 0;
  double with = 0, without = 0;
  long with_reports = 0;
  if (with_first) with = reported_check(true), with_reports = reports;
  without = reported_check(false);
  if (!with_first) with = reported_check(true), with_reports = reports;
  bench::record(name, "check with the page's reports", with * 1e3);
  bench::record(name, "check without reports", without * 1e3);
  bench::record(name, "with / without", with / without);
  bench::record(name, "reports", (double)with_reports);
  return with + without;
}

/* The reports come every DRIVER_PROGRESS_MS of the check: the store is
** grown until its check lasts REPORTS_CHECK_SECONDS on this machine. */
void size_reports_store(void) {
  fill_inf_store(store_root(FIRST_REPORTS_STORE, false) + "/inf", FIRST_REPORTS_STORE, false);
  double first = reported_check(false);
  double wanted = FIRST_REPORTS_STORE * REPORTS_CHECK_SECONDS / first;
  if (wanted <= FIRST_REPORTS_STORE) return;
  reports_store = wanted < MOST_REPORTS_STORE ? (int)wanted : MOST_REPORTS_STORE;
  std::error_code ec;
  fs::rename(store_root(FIRST_REPORTS_STORE, false), store_root(reports_store, false), ec);
  if (ec) bench::fail("cannot rename the store: " + ec.message());
  fill_inf_store(store_root(reports_store, false) + "/inf", reports_store, false);
}

/* The driver page shown, with its bar, as during the check. */
void show_driver_page(void) {
  home = support::start_window_test("bench_driver");
  support::show_interface("bench_driver");
  wizard->value(driver_page);
  driver_progress->show();
  Fl::check();
}

void clean_up(void) {
  std::error_code ec;
  fs::remove_all(root, ec);
  if (!home.empty()) support::end_window_test(home);
}

}  // namespace

int main(int argc, char **argv) {
  bench::name_program("bench_driver");
  root = support::make_temp_folder("bench-driver");
  atexit(clean_up);
  fs::create_directories(root / "tmp");
  support::set_env("TMPDIR", (root / "tmp").string());
  for (int size : STORE_SIZES) {
    fill_inf_store(store_root(size, true) + "/inf", size, true);
    fill_inf_store(store_root(size, false) + "/inf", size, false);
  }
  show_driver_page();
  extract_infs();
  size_reports_store();
  for (int size : STORE_SIZES) {
    std::string n = std::to_string(size);
    bench::add_case("floor_list_and_read/" + n, [size] { return list_and_read(size); });
    bench::add_case("presence_copy_last/" + n, [size] { return presence_check(size, true); });
    bench::add_case("presence_no_copy/" + n, [size] { return presence_check(size, false); });
    bench::add_ratio("presence_copy_last/" + n, "floor_list_and_read/" + n);
    bench::add_ratio("presence_no_copy/" + n, "floor_list_and_read/" + n);
  }
  std::string pair = "reports_pair/" + std::to_string(reports_store);
  bench::add_case(pair, [pair] { return reported_pair(pair); });
  bench::add_measure("check with the page's reports", "ms");
  bench::add_measure("check without reports", "ms");
  bench::add_measure("with / without", "paired ratio");
  bench::add_measure("reports", "count");
  return bench::run("bench_driver", argc, argv);
}
