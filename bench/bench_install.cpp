/*
** bench_install: the whole install work of each release (install_entry
** for every payload index, every optional library ticked, no timeout
** delays) into a fixture IDE folder whose lib/pde.jar has the size of a
** real IDE jar (about 1.5 MB in several hundred entries), beside two
** floors measured in the same run on the same folder:
**
**   floor_per_class: plain writes of the same files with the same bytes,
**     plus one jar rewrite per class file (open, replace or add, close);
**   floor_one_rewrite: the same plain writes plus a single jar rewrite
**     holding all the classes.
**
**   bench_install [benchmark options]
**
** Each iteration starts from a fresh copy of the folder (copying is not
** timed). The folders live in a temporary folder ($TMPDIR, else /tmp)
** removed at the end. The
** ratios of each release's install and per-class floor to the one-rewrite
** floor are printed at the end, from the mean times of the timed parts
** (and of the fastest runs, which a busy machine disturbs least).
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zip.h>

#include "core.h"
#include "detect.h"
#include "install.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string root;

bool library_ticked = true;

/* Per benchmark name: the seconds of its timed parts in all, the fewest
** of one iteration, and the iterations. */
struct Timed {
  double total = 0, fewest = 1e9;
  long iterations = 0;
};
std::map<std::string, Timed> timed;

/* Times the work of one iteration beside the library's own timing. */
struct TimedPart {
  std::string name;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  explicit TimedPart(std::string n) : name(std::move(n)) {}
  ~TimedPart() {
    Timed &t = timed[name];
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.total += s;
    t.fewest = s < t.fewest ? s : t.fewest;
    t.iterations++;
  }
};

double mean_seconds(const std::string &name) {
  auto t = timed.find(name);
  return t == timed.end() || t->second.iterations == 0 ? 0 : t->second.total / t->second.iterations;
}

double fewest_seconds(const std::string &name) {
  auto t = timed.find(name);
  return t == timed.end() || t->second.iterations == 0 ? 0 : t->second.fewest;
}

struct Release {
  std::string version, templ, work;
  std::vector<std::string> folders;                     /* created, in order */
  std::vector<std::pair<std::string, std::string>> files; /* path, bytes */
  std::vector<std::pair<std::string, int>> classes;     /* jar entry, payload index */
};

void fail(const std::string &why) {
  fprintf(stderr, "bench_install: %s\n", why.c_str());
  exit(1);
}

/* Class-like bytes that deflate about as well as real class files. */
std::string class_like(size_t size, uint32_t seed) {
  static const char *const tokens[] = {"java/lang/String", "processing/app/", "<init>", "()V",
                                       "Code", "LineNumberTable", "Ljava/lang/Object;",
                                       "javax/swing/JComponent", "StackMapTable", "getText"};
  std::string b("\xca\xfe\xba\xbe\x00\x00\x00\x31", 8);
  uint32_t x = seed * 2654435761u + 1u;
  while (b.size() < size) {
    x = x * 1103515245u + 12345u;
    if ((x >> 28) < 9) {
      b += tokens[(x >> 16) % 10];
    } else {
      for (int i = 0; i < 24 && b.size() < size; i++) {
        x = x * 1103515245u + 12345u;
        b += (char)(x >> 24);
      }
    }
  }
  b.resize(size);
  return b;
}

/* Grows the fixture jar with filler classes until it is about 1.5 MB. */
void grow_jar(const std::string &jar) {
  std::vector<std::string> data;
  for (int n = 0; fs::file_size(jar) < 1500000; n += 50) {
    int error = 0;
    zip_t *za = zip_open(jar.c_str(), 0, &error);
    if (!za) fail("cannot open " + jar);
    data.clear();
    data.reserve(50);
    for (int i = n; i < n + 50; i++) {
      data.push_back(class_like(2500 + (size_t)(i * 37 % 5000), (uint32_t)i));
      char name[96];
      snprintf(name, sizeof name, "processing/app/filler/Part%04d.class", i);
      zip_source_t *src = zip_source_buffer(za, data.back().data(), data.back().size(), 0);
      if (!src || zip_file_add(za, name, src, 0) < 0) fail("cannot grow the jar");
    }
    if (zip_close(za) < 0) fail("cannot write " + jar);
  }
}

void copy_folder(const std::string &from, const std::string &to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) fail("cannot copy " + from);
}

std::set<std::string> listing(const std::string &dir) {
  std::set<std::string> s;
  for (auto &e : fs::recursive_directory_iterator(dir))
    s.insert(e.path().lexically_relative(dir).generic_string() + (e.is_directory() ? "/" : ""));
  return s;
}

std::string read_all(const std::string &path) {
  std::string s;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) fail("cannot read " + path);
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) s.append(chunk, n);
  fclose(f);
  return s;
}

/* One real install into a scratch copy tells which folders and files the
** floors write, with which bytes: every folder it made and every file it
** made or changed. */
void learn_plan(Release *r) {
  std::string scratch = root + "/scratch/";
  copy_folder(r->templ, scratch);
  std::set<std::string> before = listing(scratch);
  if (detect_version(scratch.c_str()) != 1 || r->version != version_prefix)
    fail("the fixture of " + r->version + " is not recognised");
  std::string prefix = r->version + "/WINDOWS/";
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    if (install_entry(scratch.c_str(), i) != 0) fail(std::string("install failed: ") + last_error_text);
    const char *rest = skip_prefix(payload_name[i], prefix.c_str());
    if (rest && ends_with(rest, ".class")) r->classes.push_back({rest, i});
  }
  for (const std::string &rel : listing(scratch)) {
    if (rel == "lib/pde.jar") continue;
    bool is_new = !before.count(rel);
    if (rel.back() == '/' && is_new) r->folders.push_back(r->work + rel);
    /* new files, and files of the IDE the install replaced (the board
    ** list among them) */
    if (rel.back() != '/' && (is_new || read_all(scratch + rel) != read_all(r->templ + rel)))
      r->files.push_back({r->work + rel, read_all(scratch + rel)});
  }
}

void fresh_copy(const Release &r) {
  copy_folder(r.templ, r.work);
  if (detect_version(r.work.c_str()) != 1) fail("the copy is not recognised");
}

void plain_writes(benchmark::State &state, const Release &r) {
  for (const std::string &d : r.folders) fs::create_directory(d);
  for (const auto &f : r.files) {
    FILE *out = fopen(f.first.c_str(), "wb");
    if (!out || fwrite(f.second.data(), 1, f.second.size(), out) != f.second.size() ||
        fclose(out) != 0)
      state.SkipWithError("plain write failed");
  }
}

bool put_classes(zip_t *za, const std::vector<std::pair<std::string, int>> &classes) {
  for (const auto &c : classes) {
    zip_source_t *src = zip_source_buffer(za, payload_data[c.second], payload_size[c.second], 0);
    if (!src || zip_file_add(za, c.first.c_str(), src, ZIP_FL_OVERWRITE) < 0) return false;
  }
  return true;
}

void rewrite_jar(benchmark::State &state, const std::string &jar,
                 const std::vector<std::pair<std::string, int>> &classes) {
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), 0, &error);
  if (!za || !put_classes(za, classes) || zip_close(za) < 0) state.SkipWithError("jar rewrite failed");
}

void whole_install(benchmark::State &state, const Release *r) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_copy(*r);
    state.ResumeTiming();
    TimedPart part("install/" + r->version);
    for (int i = 0; i < PAYLOAD_COUNT; i++) {
      if (install_entry(r->work.c_str(), i) != 0) {
        state.SkipWithError(last_error_text);
        return;
      }
    }
  }
}

void floor_per_class(benchmark::State &state, const Release *r) {
  std::string jar = r->work + "lib/pde.jar";
  for (auto _ : state) {
    state.PauseTiming();
    fresh_copy(*r);
    state.ResumeTiming();
    TimedPart part("floor_per_class/" + r->version);
    plain_writes(state, *r);
    for (const auto &c : r->classes) rewrite_jar(state, jar, {c});
  }
}

void floor_one_rewrite(benchmark::State &state, const Release *r) {
  std::string jar = r->work + "lib/pde.jar";
  for (auto _ : state) {
    state.PauseTiming();
    fresh_copy(*r);
    state.ResumeTiming();
    TimedPart part("floor_one_rewrite/" + r->version);
    plain_writes(state, *r);
    rewrite_jar(state, jar, r->classes);
  }
}

}  // namespace

static bool library_choice_of_bench(const char *) { return library_ticked; }

int main(int argc, char **argv) {
  library_choice = library_choice_of_bench;
  root = support::make_temp_folder("bench-install");
  static std::vector<Release> releases;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int n = criteria_version_length(i);
    if (n >= 0) releases.push_back({std::string(payload_name[i], (size_t)n), "", "", {}, {}, {}});
  }
  for (Release &r : releases) {
    r.templ = root + "/" + r.version + "-template/";
    r.work = root + "/" + r.version + "/";
    std::string cmd = support::quote_arg(FIXTURE_IDE_TOOL) + " " + support::quote_arg(r.version) +
                      " stock " + support::quote_arg(r.templ);
    if (support::run_command(cmd) != 0) fail("make_fixture_ide failed for " + r.version);
    grow_jar(r.templ + "lib/pde.jar");
    learn_plan(&r);
    fprintf(stderr, "%s: jar %ju bytes, %zu folders, %zu files, %zu classes\n", r.version.c_str(),
            (uintmax_t)fs::file_size(r.templ + "lib/pde.jar"), r.folders.size(), r.files.size(),
            r.classes.size());
  }
  for (const Release &r : releases) {
    benchmark::RegisterBenchmark(("install/" + r.version).c_str(), whole_install, &r)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("floor_per_class/" + r.version).c_str(), floor_per_class, &r)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("floor_one_rewrite/" + r.version).c_str(), floor_one_rewrite, &r)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const Release &r : releases) {
    double floor = mean_seconds("floor_one_rewrite/" + r.version);
    if (floor <= 0) continue;
    double fewest = fewest_seconds("floor_one_rewrite/" + r.version);
    printf("%s: install %.2f times the one-rewrite floor (fastest runs: %.2f), "
           "per-class floor %.2f times\n",
           r.version.c_str(), mean_seconds("install/" + r.version) / floor,
           fewest_seconds("install/" + r.version) / fewest,
           mean_seconds("floor_per_class/" + r.version) / floor);
  }
  support::remove_tree(root);
  return 0;
}
