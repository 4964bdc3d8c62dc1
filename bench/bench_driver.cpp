/*
** bench_driver: the driver presence check over stand-in INF stores of
** 100, 1,000 and 5,000 INF files of about 4 KB (a [Version] of five
** lines, then the sections an INF of a device class has), once with a
** copy of the payload's INF as the last file of the store and once with
** none, beside the floor of that work: reading every file of the store
** once. BM_ProgressCost runs each check in turns without a progress hook
** and with one that formats the text the driver page shows, and reports
** both times and their ratio (with/without).
**
**   bench_driver [benchmark options]
**
** The stores are made in a temporary folder that is removed at the end.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core.h"
#include "driver.h"
#include "test_support.h"
#include "test_system_support.h"

namespace fs = std::filesystem;

namespace {

fs::path root;
const int STORE_SIZES[] = {100, 1000, 5000};

std::string store_root(int size, bool with_copy) {
  return (root / ("store" + std::to_string(size) + (with_copy ? "-copy" : "-none"))).string();
}

void make_store(int size, bool with_copy) {
  fill_inf_store(store_root(size, with_copy) + "/inf", size, with_copy);
}

void use_store(int size, bool with_copy) {
  support::set_env("TOLVEXKIT_SYSTEM_ROOT", store_root(size, with_copy));
}

/* What the driver page does with a report, short of drawing it. */
long progress_calls;
char progress_text[128];
void format_progress(int stage, long done, long total) {
  progress_calls++;
  snprintf(progress_text, sizeof progress_text, "Checked %ld of %ld installed INF files (%d)",
           done, total, stage);
  benchmark::DoNotOptimize(progress_text);
}

void presence_check(benchmark::State &state, bool with_copy) {
  int size = (int)state.range(0);
  use_store(size, with_copy);
  extract_infs();
  int want = with_copy ? 0 : 1;
  for (auto _ : state) {
    int missing = check_infs_installed();
    if (missing != want) {
      state.SkipWithError("unexpected answer of the presence check");
      break;
    }
    benchmark::DoNotOptimize(missing);
  }
  state.counters["infs"] = size;
}

void BM_PresenceCopyLast(benchmark::State &state) { presence_check(state, true); }
void BM_PresenceNoCopy(benchmark::State &state) { presence_check(state, false); }

/* One check, timed; with_progress: through the page's kind of hook. */
double timed_check(bool with_progress, int want, bool *wrong) {
  driver_progress_hook = with_progress ? format_progress : nullptr;
  auto start = std::chrono::steady_clock::now();
  int missing = check_infs_installed();
  auto end = std::chrono::steady_clock::now();
  driver_progress_hook = nullptr;
  if (missing != want) *wrong = true;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

/* The cost of the progress reports: each iteration runs the check once
** without the hook and once with it, in turns first, so that both meet
** the same state of the machine. Counters: the mean time of each (ms)
** and with / without. */
void progress_cost(benchmark::State &state, bool with_copy) {
  int size = (int)state.range(0);
  use_store(size, with_copy);
  extract_infs();
  int want = with_copy ? 0 : 1;
  double plain = 0, progress = 0;
  long turn = 0, checks = 0;
  bool wrong = false;
  progress_calls = 0;
  for (auto _ : state) {
    bool progress_first = (turn++ & 1) != 0;
    if (progress_first) progress += timed_check(true, want, &wrong);
    plain += timed_check(false, want, &wrong);
    if (!progress_first) progress += timed_check(true, want, &wrong);
    checks++;
    if (wrong) {
      state.SkipWithError("unexpected answer of the presence check");
      break;
    }
  }
  state.counters["infs"] = size;
  state.counters["without_ms"] = plain / (double)checks;
  state.counters["with_ms"] = progress / (double)checks;
  state.counters["with/without"] = progress / plain;
  state.counters["reports"] = (double)progress_calls / (double)checks;
}

void BM_ProgressCostCopyLast(benchmark::State &state) { progress_cost(state, true); }
void BM_ProgressCostNoCopy(benchmark::State &state) { progress_cost(state, false); }

/* The floor: every file of the store read once, in one buffer. */
void BM_FloorReadEveryFile(benchmark::State &state) {
  int size = (int)state.range(0);
  std::vector<std::string> paths;
  for (auto &e : fs::directory_iterator(fs::path(store_root(size, false)) / "inf"))
    paths.push_back(e.path().string());
  static char buf[1 << 16];
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string &p : paths) {
      FILE *f = fopen(p.c_str(), "rb");
      if (!f) continue;
      total += fread(buf, 1, sizeof buf, f);
      fclose(f);
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["infs"] = size;
}

void store_sizes(benchmark::internal::Benchmark *b) {
  for (int size : STORE_SIZES) b->Arg(size);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FloorReadEveryFile)->Apply(store_sizes);
BENCHMARK(BM_PresenceCopyLast)->Apply(store_sizes);
BENCHMARK(BM_PresenceNoCopy)->Apply(store_sizes);
BENCHMARK(BM_ProgressCostCopyLast)->Apply(store_sizes)->MinTime(2.0);
BENCHMARK(BM_ProgressCostNoCopy)->Apply(store_sizes)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv) {
  root = support::make_temp_folder("tolvex_bench_driver");
  fs::create_directories(root / "tmp");
  support::set_env("TMPDIR", (root / "tmp").string());
  for (int size : STORE_SIZES) {
    make_store(size, true);
    make_store(size, false);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(root);
  return 0;
}
