/*
** bench_driver: the driver presence check over stand-in INF stores of
** 100, 1,000 and 5,000 INF files of about 4 KB (a [Version] of five
** lines, then the sections an INF of a device class has), once with a
** copy of the payload's INF as the last file of the store and once with
** none, beside the floor of that work: reading every file of the store
** once.
**
**   bench_driver [benchmark options]
**
** The stores are made in a temporary folder that is removed at the end.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core.h"
#include "driver.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

fs::path root;
const int STORE_SIZES[] = {100, 1000, 5000};

/* An INF of a device class of about 4 KB, different in its [Version]. */
std::string system_inf(int n) {
  char version[512];
  snprintf(version, sizeof version,
           "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Class%d\r\n"
           "ClassGuid={%08X-E325-11CE-BFC1-08002BE10318}\r\nProvider=%%MFG%%\r\n"
           "DriverVer=06/21/2006,10.0.%d.0\r\n\r\n",
           n % 40, n, n);
  std::string text = std::string("; Device class INF ") + std::to_string(n) + "\r\n" + version;
  text += "[Manufacturer]\r\n%MFG%=Models,NTamd64\r\n\r\n[Models.NTamd64]\r\n";
  for (int i = 0; text.size() < 3600; i++)
    text += "%Dev" + std::to_string(i) + "% = Install_" + std::to_string(i) +
            ", PCI\\VEN_8086&DEV_" + std::to_string(1000 + i) + "&SUBSYS_00000000\r\n";
  text += "\r\n[Strings]\r\nMFG=\"Maker " + std::to_string(n) + "\"\r\n";
  while (text.size() < 4096) text += "; padding of the strings table\r\n";
  return text;
}

std::string store_root(int size, bool with_copy) {
  return (root / ("store" + std::to_string(size) + (with_copy ? "-copy" : "-none"))).string();
}

void write_file(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

void make_store(int size, bool with_copy) {
  fs::path inf = fs::path(store_root(size, with_copy)) / "inf";
  fs::create_directories(inf);
  int payload = payload_find("cdc_acm_class.inf");
  for (int n = 0; n < size; n++) {
    char name[32];
    snprintf(name, sizeof name, "oem%05d.inf", n);
    bool copy = with_copy && n == size - 1;
    write_file(inf / name, copy ? std::string((const char *)payload_data[payload],
                                              payload_size[payload])
                                : system_inf(n));
  }
}

void use_store(int size, bool with_copy) {
  support::set_env("TOLVEXKIT_SYSTEM_ROOT", store_root(size, with_copy));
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
