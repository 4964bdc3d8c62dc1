/*
** bench_detect: version detection on a stock folder of each release whose
** lib/pde.jar has a real IDE jar's size and entry count (ide_jar.h),
** beside its floor, reading the tested class entries of that jar: one
** opening of the jar (without the consistency check) and the whole bytes
** of each class. Beside them, for reference, one opening of the jar with
** the consistency check alone, and detection on a folder that is no
** Arduino folder and on the empty path (no jar is opened there).
**
**   bench_detect [harness options, alternate.h]
**
** The folders are made in a temporary folder that is removed at the end;
** the empty path is resolved against a folder of it.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include <zip.h>

#include "alternate.h"
#include "core.h"
#include "detect.h"
#include "ide_jar.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string root;

/* The repetitions of a cheap case are too short for the clock: each one
** times this many calls and gives the time of one. */
enum { CALLS = 20 };

double detect_on(const std::string &folder, int expected) {
  bench::Stopwatch watch;
  for (int i = 0; i < CALLS; i++)
    if (detect_version(folder.c_str()) != expected) bench::fail("unexpected detection result");
  return watch.seconds() / CALLS;
}

/* The class entries of one release's criteria, read from the payload. */
std::vector<std::string> tested_entries(const std::string &version) {
  std::vector<std::string> entries;
  int i = payload_find((version + RELEASE_CRITERIA).c_str());
  const char *text = reinterpret_cast<const char *>(payload_data[i]);
  size_t at = 0;
  CriteriaLine line;
  while (criteria_next_line(text, payload_size[i], &at, &line)) {
    if (line.kind != CRITERIA_ZIPCKSUM) continue;
    std::vector<char> buf(line.value, line.value + line.length);
    buf.push_back('\0');
    ZipCksumTest t;
    if (zipcksum_parse(buf.data(), &t)) entries.push_back(t.entry);
  }
  if (entries.empty()) bench::fail("no class is tested for " + version);
  return entries;
}

zip_int64_t read_entries_once(const std::string &jar, const std::vector<std::string> &entries) {
  static char buffer[1 << 16];
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  if (!za) bench::fail("cannot open " + jar);
  zip_int64_t total = 0;
  for (const std::string &e : entries) {
    zip_file_t *f = zip_fopen(za, e.c_str(), 0);
    if (!f) bench::fail("no " + e + " in " + jar);
    zip_int64_t n;
    while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) total += n;
    zip_fclose(f);
  }
  zip_discard(za);
  return total;
}

double read_tested_classes(const std::string &jar, const std::vector<std::string> &entries) {
  bench::Stopwatch watch;
  for (int i = 0; i < CALLS; i++)
    if (read_entries_once(jar, entries) <= 0) bench::fail("nothing read from " + jar);
  return watch.seconds() / CALLS;
}

double open_checked(const std::string &jar) {
  bench::Stopwatch watch;
  for (int i = 0; i < CALLS; i++) {
    int error = 0;
    zip_t *za = zip_open(jar.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
    if (!za) bench::fail("cannot open " + jar);
    zip_discard(za);
  }
  return watch.seconds() / CALLS;
}

fs::path saved_folder;

void clean_up(void) {
  std::error_code ec;
  fs::current_path(saved_folder, ec);
  support::remove_tree(root);
}

}  // namespace

int main(int argc, char **argv) {
  bench::name_program("bench_detect");
  root = support::make_temp_folder("bench-detect");
  std::error_code ec;
  saved_folder = fs::current_path(ec);
  atexit(clean_up);
  static std::vector<std::string> folders;
  for (const std::string &v : bench::payload_releases()) {
    folders.push_back(bench::ide_sized_folder(v, root + "/" + v + "-stock"));
    std::string jar = folders.back() + "lib/pde.jar";
    std::vector<std::string> entries = tested_entries(v);
    long n = 0, bytes = 0;
    bench::describe_jar(jar, &n, &bytes);
    printf("%s: jar of %ld bytes in %ld entries, %zu tested classes\n", v.c_str(), bytes, n,
           entries.size());
    std::string folder = folders.back();
    bench::add_case("detect_version/stock " + v, [folder] { return detect_on(folder, 1); });
    bench::add_case("read_tested_classes/" + v,
                    [jar, entries] { return read_tested_classes(jar, entries); });
    bench::add_case("open_checked/" + v, [jar] { return open_checked(jar); });
    bench::add_ratio("detect_version/stock " + v, "read_tested_classes/" + v);
    bench::add_ratio("open_checked/" + v, "read_tested_classes/" + v);
  }
  static std::string plain = root + "/Documents/";
  fs::create_directories(plain + "sketches");
  bench::add_case("detect_version/not an Arduino folder", [] { return detect_on(plain, 0); });
  fs::current_path(plain, ec);
  bench::add_case("detect_version/empty path", [] { return detect_on(std::string(), 0); });
  return bench::run("bench_detect", argc, argv);
}
