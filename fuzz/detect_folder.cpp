/*
** Fuzz target: any bytes as the folder given to version detection (up to
** the first NUL, at most 1023 of them). Detection runs with the working
** folder set to a scratch folder of fixture IDE folders made by
** make_fixture_ide, so relative inputs such as "0022-stock/" reach the
** jar tests, and so do the paths mutated from them.
**
** Checks: no crash or memory error; no message is written; a release is
** found exactly when version_prefix then names a supported one (and is
** empty otherwise); how far detection came agrees with that (a release
** exactly when one was found, a jar named exactly for the jar findings),
** and so does the kind the folder page makes of it; a second run answers
** the same; and each fixture
** folder, named exactly, is the release it was made as, or none for the
** broken ones. The releases are those of the payload.
*/
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core.h"
#include "detect.h"
#include "fuzz_support.h"
#include "payload_releases.h"

namespace {

struct Fixture {
  std::string release, state, found;
};

/* A fixture folder of every release of the payload in two of the states
** detection accepts and one it refuses: folder "<release>-<state>/" of the
** scratch folder; found is the release detection must report there, or ""
** for none. The states rotate over the releases so that each is made. */
const char *const kAccepted[] = {"stock", "half", "patched", "cross"};
const char *const kRefused[] = {"corrupt-jar", "wrong-cksum", "damaged-entry"};

std::vector<Fixture> fixtures_of(const std::vector<std::string> &releases) {
  std::vector<Fixture> all;
  const size_t accepted = sizeof kAccepted / sizeof *kAccepted;
  const size_t refused = sizeof kRefused / sizeof *kRefused;
  for (size_t i = 0; i < releases.size(); i++) {
    all.push_back({releases[i], kAccepted[i % accepted], releases[i]});
    all.push_back({releases[i], kAccepted[(i + 1) % accepted], releases[i]});
    all.push_back({releases[i], kRefused[i % refused], ""});
  }
  return all;
}

const std::vector<std::string> kReleases = payload_releases();
const std::vector<Fixture> kFixtures = fixtures_of(kReleases);
const char kUntouched[] = "message before detection";

std::string folder_of(const Fixture &f) { return f.release + "-" + f.state + "/"; }

void make_fixture(const std::string &scratch, const Fixture &f) {
  std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + MAKE_FIXTURE_IDE + "' " +
                        f.release + " " + f.state + " '" + scratch + folder_of(f) + "' >/dev/null";
  if (system(command.c_str()) != 0) fuzz_fail("cannot run: %s", command.c_str());
}

bool is_release(const char *name) {
  for (const std::string &r : kReleases)
    if (r == name) return true;
  return false;
}

/* The release of an answer of detect(). */
std::string version_of(const std::string &answer) { return answer.substr(0, answer.find(' ')); }

/* The answer of one detection (the release, how far it came, and the kind
** of folder), checked for consistency. */
std::string detect(const char *folder) {
  set_error("%s", kUntouched);
  int found = detect_version(folder);
  if (strcmp(last_error_text, kUntouched) != 0)
    fuzz_fail("detection wrote a message: %s", last_error_text);
  if (version_prefix_len != (int)strlen(version_prefix))
    fuzz_fail("version_prefix_len %d for \"%s\"", version_prefix_len, version_prefix);
  if (found == 1 && !is_release(version_prefix))
    fuzz_fail("found \"%s\", which is no supported release", version_prefix);
  if (found == 0 && version_prefix_len != 0)
    fuzz_fail("nothing found, yet version_prefix is \"%s\"", version_prefix);
  if (found != 0 && found != 1) fuzz_fail("detect_version returned %d", found);
  int criteria = -2;
  const char *jar = nullptr;
  DetectFinding finding = detect_finding(&criteria, &jar);
  if ((finding == FOUND_RELEASE) != (found == 1))
    fuzz_fail("finding %d for an answer of %d", (int)finding, found);
  bool about_jar = finding == FOUND_UNREADABLE_JAR || finding == FOUND_OTHER_CLASSES;
  if (!jar || (jar[0] != '\0') != about_jar)
    fuzz_fail("finding %d names the jar \"%s\"", (int)finding, jar ? jar : "(null)");
  if ((finding == FOUND_NOTHING) != (criteria < 0) ||
      (criteria >= 0 && criteria_version_length(criteria) < 0))
    fuzz_fail("finding %d is about the payload entry %d", (int)finding, criteria);
  FolderFacts facts;
  classify_folder(folder, &facts);
  if (folder[0] && (facts.kind == FOLDER_RELEASE) != (found == 1))
    fuzz_fail("the folder is of kind %d for an answer of %d", (int)facts.kind, found);
  if (!folder[0] && facts.kind != FOLDER_PLAIN)
    fuzz_fail("the drive list is of kind %d", (int)facts.kind);
  return version_prefix + std::string(" ") + std::to_string((int)finding) + " " +
         std::to_string((int)facts.kind) + " " + facts.release_line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  std::string scratch = fuzz_scratch_folder("detect_folder");
  for (const Fixture &f : kFixtures) make_fixture(scratch, f);
  if (chdir(scratch.c_str()) != 0) fuzz_fail("cannot enter %s", scratch.c_str());
  for (const Fixture &f : kFixtures) {
    std::string folder = folder_of(f);
    if (version_of(detect(folder.c_str())) != f.found)
      fuzz_fail("fixture %s is not detected as \"%s\"", folder.c_str(), f.found.c_str());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  char folder[1024];
  size_t n = size < sizeof folder - 1 ? size : sizeof folder - 1;
  memcpy(folder, data, n);
  folder[n] = '\0';
  std::string first = detect(folder);
  if (detect(folder) != first) fuzz_fail("a second detection of \"%s\" differs", folder);
  for (const Fixture &f : kFixtures) {
    if (folder_of(f) == folder && version_of(first) != f.found)
      fuzz_fail("fixture %s detected as \"%s\"", folder, version_of(first).c_str());
  }
  return 0;
}
