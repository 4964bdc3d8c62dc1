/*
** bench_remove: Remove beside the install it takes off, for each release,
** into a fixture IDE folder whose lib/pde.jar has a real IDE jar's size
** (ide_jar.h), every optional library ticked:
**
**   install: a whole run (install_begin, every entry, install_end), the
**     record written before the first change included;
**   remove: remove_installation over that install (the install is the
**     repetition's untimed set-up);
**   floor_copy_back: the way back without a record, deleting the
**     installed folder and copying the stock one in its place.
**
** It prints, once per release, the size of the record the install leaves
** (its list and its copies of the originals), then the medians and the
** ratios remove/install and remove/floor_copy_back.
**
**   bench_remove [harness options, alternate.h]
*/
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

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
};

void install_run(const std::string &folder) {
  if (detect_version(folder.c_str()) != 1) bench::fail("the copy is not recognised");
  if (install_begin(folder.c_str()) != 0) bench::fail(std::string("install: ") + last_error_text);
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (install_entry(folder.c_str(), i) != 0) bench::fail(std::string("install: ") + last_error_text);
  install_end();
}

/* Bytes and files below path. */
void measure(const std::string &path, unsigned long long *bytes, int *files) {
  *bytes = 0;
  *files = 0;
  for (auto &e : fs::recursive_directory_iterator(path))
    if (e.is_regular_file()) {
      *bytes += (unsigned long long)e.file_size();
      (*files)++;
    }
}

void prepare(Release *r) {
  if (r->ready) return;
  r->templ = bench::ide_sized_folder(r->version, root + "/" + r->version + "-template");
  r->work = root + "/" + r->version + "/";
  bench::copy_folder(r->templ, r->work);
  install_run(r->work);
  unsigned long long bytes = 0, jar = (unsigned long long)fs::file_size(r->templ + "lib/pde.jar");
  int files = 0;
  measure(r->work + RECORD_FOLDER, &bytes, &files);
  printf("%s: record of %llu bytes in %d files (list and copies; the stock jar alone %llu)\n",
         r->version.c_str(), bytes, files, jar);
  r->ready = true;
}

double whole_install(Release *r) {
  prepare(r);
  bench::copy_folder(r->templ, r->work);
  bench::Stopwatch watch;
  install_run(r->work);
  return watch.seconds();
}

double whole_remove(Release *r) {
  prepare(r);
  bench::copy_folder(r->templ, r->work);
  install_run(r->work);
  bench::Stopwatch watch;
  if (remove_installation(r->work.c_str()) != 0) bench::fail(std::string("remove: ") + last_error_text);
  double seconds = watch.seconds();
  if (fs::exists(r->work + RECORD_FOLDER)) bench::fail("the record is still there");
  return seconds;
}

double floor_copy_back(Release *r) {
  prepare(r);
  bench::copy_folder(r->templ, r->work);
  install_run(r->work);
  bench::Stopwatch watch;
  bench::copy_folder(r->templ, r->work);
  return watch.seconds();
}

bool library_choice_of_bench(const char *) { return true; }

void remove_root(void) { support::remove_tree(root); }

}  // namespace

int main(int argc, char **argv) {
  bench::name_program("bench_remove");
  library_choice = library_choice_of_bench;
  root = support::make_temp_folder("bench-remove");
  atexit(remove_root);
  static std::vector<Release> releases;
  for (const std::string &v : bench::payload_releases()) releases.push_back({v, "", "", false});
  for (Release &r : releases) {
    Release *p = &r;
    bench::add_case("install/" + r.version, [p] { return whole_install(p); });
    bench::add_case("remove/" + r.version, [p] { return whole_remove(p); });
    bench::add_case("floor_copy_back/" + r.version, [p] { return floor_copy_back(p); });
    bench::add_ratio("remove/" + r.version, "install/" + r.version);
    bench::add_ratio("remove/" + r.version, "floor_copy_back/" + r.version);
  }
  return bench::run("bench_remove", argc, argv);
}
