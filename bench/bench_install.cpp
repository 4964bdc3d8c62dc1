/*
** bench_install: the whole install work of each release (install_entry
** for every payload index, every optional library ticked, no timeout
** delays: the work itself, with whatever flushes it makes) into a fixture
** IDE folder whose lib/pde.jar has a real IDE jar's size (ide_jar.h),
** beside two floors on the same folder:
**
**   floor_one_rewrite: plain writes of the same files with the same
**     bytes, plus a single jar rewrite holding all the classes;
**   floor_per_class: the same plain writes plus one jar rewrite per
**     class (open, replace or add, close): what an install cost when each
**     class was written into the jar on its own;
**
** and the same install without its flushes (install_unflushed): what
** making the install durable costs; and the entries alone, outside a run
** (install_per_file): every file flushed before its rename, one flush per
** file, the design a run's batch (two flushes of the disk) replaces.
**
**   bench_install [harness options, alternate.h]
**
** Every repetition starts from a fresh copy of the folder (the copy is not
** timed). The folders live in a temporary folder ($TMPDIR, else /tmp; on
** Windows TMP or TEMP) removed at the end. The same program is
** cross-built and run under Wine by tools/wine-test.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <zip.h>

#include "alternate.h"
#include "core.h"
#include "detect.h"
#include "ide_jar.h"
#include "install.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string root;

struct Release {
  std::string version, templ, work;
  bool ready;
  std::vector<std::string> folders;                       /* created, in order */
  std::vector<std::pair<std::string, std::string>> files; /* path, bytes */
  std::vector<std::pair<std::string, int>> classes;       /* jar entry, payload index */
};

std::set<std::string> listing(const std::string &dir) {
  std::set<std::string> s;
  for (auto &e : fs::recursive_directory_iterator(dir))
    s.insert(e.path().lexically_relative(dir).generic_string() + (e.is_directory() ? "/" : ""));
  return s;
}

std::string read_all(const std::string &path) {
  bool ok = false;
  std::string s = support::read_file(path, &ok);
  if (!ok) bench::fail("cannot read " + path);
  return s;
}

/* The entries alone: outside a run each file is flushed and renamed at
** once. */
void install_entries(const std::string &folder) {
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (install_entry(folder.c_str(), i) != 0) bench::fail(std::string("install: ") + last_error_text);
}

/* A whole run, as the install page makes it. */
void install_all(const std::string &folder) {
  if (install_begin(folder.c_str()) != 0) bench::fail(std::string("install: ") + last_error_text);
  install_entries(folder);
  install_end();
}

/* One real install into a scratch copy tells which folders and files the
** floors write, with which bytes: every folder it made and every file it
** made or changed (the board list among them). */
void learn_plan(Release *r) {
  std::string scratch = root + "/scratch/";
  bench::copy_folder(r->templ, scratch);
  std::set<std::string> before = listing(scratch);
  if (detect_version(scratch.c_str()) != 1 || r->version != version_prefix)
    bench::fail("the fixture of " + r->version + " is not recognised");
  install_all(scratch);
  std::string prefix = r->version + "/WINDOWS/";
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    const char *rest = skip_prefix(payload_name[i], prefix.c_str());
    if (rest && ends_with(rest, ".class")) r->classes.push_back({rest, i});
  }
  for (const std::string &rel : listing(scratch)) {
    if (rel == "lib/pde.jar") continue;
    bool is_new = !before.count(rel);
    if (rel.back() == '/' && is_new) r->folders.push_back(r->work + rel);
    if (rel.back() != '/' && (is_new || read_all(scratch + rel) != read_all(r->templ + rel)))
      r->files.push_back({r->work + rel, read_all(scratch + rel)});
  }
  support::remove_tree(scratch.substr(0, scratch.size() - 1));
}

/* A release's folder and plan are made at its first repetition (the
** untimed one), so that a run of some cases (--filter) makes only theirs. */
void prepare(Release *r) {
  if (r->ready) return;
  r->templ = bench::ide_sized_folder(r->version, root + "/" + r->version + "-template");
  r->work = root + "/" + r->version + "/";
  learn_plan(r);
  long entries = 0, bytes = 0;
  bench::describe_jar(r->templ + "lib/pde.jar", &entries, &bytes);
  printf("%s: jar of %ld bytes in %ld entries; %zu folders, %zu files, %zu classes\n",
         r->version.c_str(), bytes, entries, r->folders.size(), r->files.size(), r->classes.size());
  r->ready = true;
}

void fresh_copy(Release *r) {
  prepare(r);
  bench::copy_folder(r->templ, r->work);
  if (detect_version(r->work.c_str()) != 1) bench::fail("the copy is not recognised");
}

void plain_writes(const Release &r) {
  for (const std::string &d : r.folders) fs::create_directory(d);
  for (const auto &f : r.files) {
    FILE *out = fopen(f.first.c_str(), "wb");
    if (!out || fwrite(f.second.data(), 1, f.second.size(), out) != f.second.size() ||
        fclose(out) != 0)
      bench::fail("plain write of " + f.first + " failed");
  }
}

void rewrite_jar(const std::string &jar, const std::vector<std::pair<std::string, int>> &classes) {
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), 0, &error);
  if (!za) bench::fail("cannot open " + jar);
  for (const auto &c : classes) {
    zip_source_t *src = zip_source_buffer(za, payload_data[c.second], payload_size[c.second], 0);
    if (!src || zip_file_add(za, c.first.c_str(), src, ZIP_FL_OVERWRITE) < 0)
      bench::fail("cannot put " + c.first + " into " + jar);
  }
  if (zip_close(za) < 0) bench::fail("cannot write " + jar);
}

double whole_install(Release *r) {
  fresh_copy(r);
  bench::Stopwatch watch;
  install_all(r->work);
  return watch.seconds();
}

double per_file_install(Release *r) {
  fresh_copy(r);
  bench::Stopwatch watch;
  install_entries(r->work);
  return watch.seconds();
}

double unflushed_install(Release *r) {
  install_flush = false;
  double seconds = whole_install(r);
  install_flush = true;
  return seconds;
}

double floor_one_rewrite(Release *r) {
  fresh_copy(r);
  bench::Stopwatch watch;
  plain_writes(*r);
  rewrite_jar(r->work + "lib/pde.jar", r->classes);
  return watch.seconds();
}

double floor_per_class(Release *r) {
  fresh_copy(r);
  bench::Stopwatch watch;
  plain_writes(*r);
  for (const auto &c : r->classes) rewrite_jar(r->work + "lib/pde.jar", {c});
  return watch.seconds();
}

bool library_choice_of_bench(const char *) { return true; }

void remove_root(void) { support::remove_tree(root); }

}  // namespace

int main(int argc, char **argv) {
  bench::name_program("bench_install");
  library_choice = library_choice_of_bench;
  root = support::make_temp_folder("bench-install");
  atexit(remove_root);
  static std::vector<Release> releases;
  for (const std::string &v : bench::payload_releases())
    releases.push_back({v, "", "", false, {}, {}, {}});
  for (Release &r : releases) {
    Release *p = &r;
    bench::add_case("install/" + r.version, [p] { return whole_install(p); });
    bench::add_case("install_unflushed/" + r.version, [p] { return unflushed_install(p); });
    bench::add_case("install_per_file/" + r.version, [p] { return per_file_install(p); });
    bench::add_case("floor_one_rewrite/" + r.version, [p] { return floor_one_rewrite(p); });
    bench::add_case("floor_per_class/" + r.version, [p] { return floor_per_class(p); });
    bench::add_ratio("install/" + r.version, "floor_one_rewrite/" + r.version);
    bench::add_ratio("install/" + r.version, "install_unflushed/" + r.version);
    bench::add_ratio("install_per_file/" + r.version, "install/" + r.version);
    bench::add_ratio("floor_per_class/" + r.version, "floor_one_rewrite/" + r.version);
  }
  return bench::run("bench_install", argc, argv);
}
