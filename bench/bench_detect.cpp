/*
** bench_detect: how long version detection takes on a stock folder of
** each release, on a folder that is no Arduino folder and on the empty
** path, beside the floor of that work: opening the jar once and reading
** the bytes of the two tested class entries with libzip, and the jar
** part of detection alone (one checked opening per entry, 772-byte reads,
** cksum).
**
**   bench_detect [benchmark options]
**
** The folders are built by make_fixture_ide in a temporary folder that is
** removed at the end; the empty path is resolved against that folder.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zip.h>

#include "core.h"
#include "detect.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string root;

std::string build_folder(const std::string &version) {
  std::string dest = root + "/" + version + "-stock";
  std::string cmd = support::quote_arg(FIXTURE_IDE_TOOL) + " " + support::quote_arg(version) +
                    " stock " + support::quote_arg(dest);
  if (support::run_command(cmd) != 0) {
    fprintf(stderr, "bench_detect: make_fixture_ide failed for %s\n", version.c_str());
    exit(1);
  }
  return dest + "/";
}

void detect_on(benchmark::State &state, std::string folder, int expected) {
  for (auto _ : state) {
    int found = detect_version(folder.c_str());
    if (found != expected) {
      state.SkipWithError("unexpected detection result");
      break;
    }
    benchmark::DoNotOptimize(found);
  }
}

/* The class entries of one release's criteria, read from the payload. */
std::vector<std::string> tested_entries(const std::string &version) {
  std::vector<std::string> entries;
  int i = payload_find((version + CRITERIA_MARKER).c_str());
  std::string text(reinterpret_cast<const char *>(payload_data[i]), payload_size[i]);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, 9, "zipcksum:") != 0) continue;
    std::vector<char> buf(line.begin() + 9, line.end());
    buf.push_back('\0');
    ZipCksumTest t;
    if (zipcksum_parse(buf.data(), &t)) entries.push_back(t.entry);
  }
  return entries;
}

void read_entries(benchmark::State &state, std::string jar, std::vector<std::string> entries) {
  static char buffer[1 << 16];
  for (auto _ : state) {
    int error = 0;
    zip_t *za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
    if (!za) {
      state.SkipWithError("cannot open the jar");
      break;
    }
    zip_int64_t total = 0;
    for (const std::string &e : entries) {
      zip_file_t *f = zip_fopen(za, e.c_str(), 0);
      if (!f) continue;
      zip_int64_t n;
      while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) total += n;
      zip_fclose(f);
    }
    zip_discard(za);
    benchmark::DoNotOptimize(total);
  }
}

/* The jar part of detection alone: per tested entry one archive opening
** with the consistency check and reads in 772-byte pieces. */
void jar_tests_alone(benchmark::State &state, std::string jar, std::vector<std::string> entries) {
  static char buffer[CRITERIA_BUFFER_SIZE];
  for (auto _ : state) {
    uint32_t sums = 0;
    for (const std::string &e : entries) {
      int error = 0;
      zip_t *za = zip_open(jar.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
      if (!za) {
        state.SkipWithError("cannot open the jar");
        return;
      }
      zip_file_t *f = zip_fopen(za, e.c_str(), 0);
      uint32_t crc = 0;
      zip_int64_t n, total = 0;
      while (f && (n = zip_fread(f, buffer, sizeof buffer)) > 0) {
        crc = cksum_update(crc, buffer, (size_t)n);
        total += n;
      }
      if (f) zip_fclose(f);
      zip_discard(za);
      sums ^= cksum_finish(crc, (uint64_t)total);
    }
    benchmark::DoNotOptimize(sums);
  }
}

}  // namespace

int main(int argc, char **argv) {
  root = support::make_temp_folder("bench-detect");
  std::vector<std::string> versions;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int n = criteria_version_length(i);
    if (n >= 0) versions.push_back(std::string(payload_name[i], (size_t)n));
  }
  std::string plain = root + "/Documents/";
  fs::create_directories(plain + "sketches");
  for (const std::string &v : versions) {
    std::string folder = build_folder(v);
    benchmark::RegisterBenchmark(("detect_version/stock " + v).c_str(), detect_on, folder, 1);
    benchmark::RegisterBenchmark(("read_class_entries/" + v).c_str(), read_entries,
                                 folder + "lib/pde.jar", tested_entries(v));
    benchmark::RegisterBenchmark(("jar_tests_alone/" + v).c_str(), jar_tests_alone,
                                 folder + "lib/pde.jar", tested_entries(v));
  }
  benchmark::RegisterBenchmark("detect_version/not an Arduino folder", detect_on, plain, 0);
  std::error_code ec;
  fs::path saved = fs::current_path(ec);
  fs::current_path(plain, ec);
  benchmark::RegisterBenchmark("detect_version/empty path", detect_on, std::string(), 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(saved, ec);
  support::remove_tree(root);
  return 0;
}
