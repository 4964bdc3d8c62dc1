/*
** Helpers shared by the tests of the file installation (see the header).
** They use the C++ library freely; the installer's own code does not.
*/
#include "test_install_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <zip.h>

#include "core.h"
#include "detect.h"
#include "install.h"
#include "platform.h"
#include "test_support.h"

namespace fs = std::filesystem;

// Supplies the install tests with file and tree access, copies of the fixtures, jar reading
// through libzip, and an answer to the installer's library question. The two globals are the
// shared state: a test fills selected_libraries before an install, and the hook below looks each
// name up there and appends it to library_questions. Nothing here clears either one, so a test
// that depends on them sets them itself. The tree helpers build on one another: tree_list gives
// sorted paths, tree_files adds the bytes, and install_view puts the jar's entries in place of its
// bytes.
std::set<std::string> selected_libraries;
std::vector<std::string> library_questions;

static bool library_chosen_by_test(const char *name) {
  library_questions.push_back(name);
  return selected_libraries.count(name) > 0;
}
// The comma expression runs the assignment during static initialisation; the bool exists just to
// give it a place to run.
static const bool library_choice_set = (library_choice = library_chosen_by_test, true);

// The slash added here lets operator/ join names by plain concatenation.
TempDir::TempDir() : path(support::make_temp_folder("tolvex-install") + "/") {}

TempDir::~TempDir() { support::remove_tree(path); }

std::string read_file(const std::string &path, bool *ok) {
  std::ifstream in(support::u8(path), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading through the buffer iterators leaves the stream's own flags alone, so a file that
  // opened is still good() here, while one that did not open has failbit set and gives false.
  if (ok) *ok = in.good() || in.eof();
  std::error_code ec;
  if (ok && !fs::is_regular_file(support::u8(path), ec)) *ok = false;
  return data;
}

void make_dirs(const std::string &path) {
  std::error_code ec;
  fs::create_directories(support::u8(path), ec);
}

// Binary mode keeps line ends as given; text mode on Windows would turn each \n into \r\n and
// break byte comparisons.
void write_file(const std::string &path, const std::string &data) {
  make_dirs(support::utf8(support::u8(path).parent_path()));
  std::ofstream out(support::u8(path), std::ios::binary | std::ios::trunc);
  out.write(data.data(), (std::streamsize)data.size());
}

// Links are followed, so a link to a regular file counts; an error, such as a missing path, gives
// false.
bool is_file(const std::string &path) {
  std::error_code ec;
  return fs::is_regular_file(support::u8(path), ec);
}

bool is_dir(const std::string &path) {
  std::error_code ec;
  return fs::is_directory(support::u8(path), ec);
}

bool exists(const std::string &path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(support::u8(path), ec));
}

bool is_link(const std::string &path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(support::u8(path), ec));
}

// The size is passed explicitly because the bytes may include zeros. index must be a valid entry:
// the -1 payload_index gives for an absent name must not reach this.
std::string payload_bytes(int index) {
  return std::string(reinterpret_cast<const char *>(payload_data[index]), payload_size[index]);
}

int payload_index(const std::string &name) { return payload_find(name.c_str()); }

std::vector<std::string> tree_list(const std::string &root) {
  std::vector<std::string> list;
  std::error_code ec;
  fs::path base = support::u8(root);
  // An error ends the walk without throwing, so a missing root gives an empty list.
  for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    std::string rel = support::utf8(it->path().lexically_relative(base));
    std::error_code kind;
    // A link to a folder is listed without the slash, and the iterator does not descend into it.
    bool folder = it->is_directory(kind) && !it->is_symlink(kind);
    list.push_back(folder ? rel + "/" : rel);
  }
  // Directory order is unspecified; sorting makes lists comparable and meets the precondition of
  // added_entries.
  std::sort(list.begin(), list.end());
  return list;
}

std::map<std::string, std::string> tree_files(const std::string &root) {
  std::map<std::string, std::string> files;
  for (const std::string &rel : tree_list(root))
    if (rel.back() != '/') files[rel] = read_file(root + "/" + rel);
  return files;
}

// Both lists must be sorted. Repeats are counted: before {a} and after {a, a, b} give {a, b}.
std::vector<std::string> added_entries(const std::vector<std::string> &before,
                                       const std::vector<std::string> &after) {
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  return added;
}

#ifdef _WIN32
/* Windows has no unzip: libzip's consistency check, then every entry read
** to its end, where libzip compares its CRC. Said once per program. */
bool unzip_test_ok(const std::string &archive) {
  static bool told = false;
  if (!told) {
    printf("note: not on Windows: unzip -t; archives are checked with libzip (consistency "
           "check, every entry read and its CRC compared)\n");
    told = true;
  }
  bool ok = false;
  jar_entries(archive, &ok);
  return ok;
}

std::string jar_listing(const std::string &jar, bool *ok) {
  static bool told = false;
  if (!told) {
    printf("note: not on Windows: unzip -l; archives are listed from libzip's names\n");
    told = true;
  }
  std::string listing;
  for (const std::string &name : jar_names(jar)) listing += name + "\n";
  *ok = !listing.empty();
  return listing;
}
#else
// unzip also exits non-zero for mere warnings, so those give false too.
bool unzip_test_ok(const std::string &archive) {
  return support::run_command("unzip -tq " + support::quote_arg(archive) + " 2>&1") == 0;
}

std::string jar_listing(const std::string &jar, bool *ok) {
  std::string listing;
  *ok = support::run_command("unzip -l " + support::quote_arg(jar) + " 2>&1", &listing) == 0;
  return listing;
}
#endif

bool copy_fixture_jar(const std::string &to) {
  std::error_code ec;
  fs::copy_file(FIXTURE_JAR, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

bool copy_fixture_ide(const std::string &version, const std::string &state,
                      const std::string &dest) {
  // Trailing slashes go first because the parent of "x/Arduino/" is "x/Arduino", not "x", and
  // make_dirs would then create the destination itself.
  std::string folder = dest;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  make_dirs(support::utf8(support::u8(folder).parent_path()));
  std::string from = std::string(FIXTURE_IDES) + "/" + version + "-" + state;
  return is_dir(from) && support::copy_tree(from, folder);
}

std::map<std::string, std::string> jar_entries(const std::string &jar, bool *ok) {
  std::map<std::string, std::string> entries;
  *ok = false;
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
  if (!za) return entries;
  bool good = true;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n && good; i++) {
    zip_stat_t st;
    zip_file_t *f = nullptr;
    // The entry is opened only after its stat succeeded, so st is not read uninitialised below and
    // f stays null on failure.
    good = zip_stat_index(za, (zip_uint64_t)i, 0, &st) == 0 &&
           (f = zip_fopen_index(za, (zip_uint64_t)i, 0)) != nullptr;
    std::string data(good ? (size_t)st.size : 0, '\0');
    if (good && st.size > 0) good = zip_fread(f, &data[0], st.size) == (zip_int64_t)st.size;
    if (f) zip_fclose(f);
    // Of several entries with one name the last wins; jar_entries_named returns them all. After a
    // failure the map holds just the entries read before it.
    if (good) entries[st.name] = data;
  }
  // Discarding closes the archive without writing anything back.
  zip_discard(za);
  *ok = good;
  return entries;
}

std::vector<std::string> jar_names(const std::string &jar) {
  std::vector<std::string> names;
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  if (!za) return names;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; i++) {
    const char *name = zip_get_name(za, (zip_uint64_t)i, 0);
    // The name belongs to the archive, so it is copied before the discard.
    if (name) names.push_back(name);
  }
  zip_discard(za);
  return names;
}

std::vector<std::string> jar_entries_named(const std::string &jar, const std::string &name) {
  std::vector<std::string> found;
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  if (!za) return found;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; i++) {
    const char *entry = zip_get_name(za, (zip_uint64_t)i, 0);
    zip_stat_t st;
    if (!entry || name != entry || zip_stat_index(za, (zip_uint64_t)i, 0, &st) != 0) continue;
    std::string data((size_t)st.size, '\0');
    zip_file_t *f = zip_fopen_index(za, (zip_uint64_t)i, 0);
    // An empty entry counts as found without a read; one that cannot be read in full is left out.
    if (f && (st.size == 0 || zip_fread(f, &data[0], st.size) == (zip_int64_t)st.size))
      found.push_back(data);
    if (f) zip_fclose(f);
  }
  zip_discard(za);
  return found;
}

bool detect_fixture_release(const std::string &folder, const std::string &version) {
  std::error_code ec;
  // Markers of other releases are removed first, so the one written below decides the result.
  // folder must end with '/', as the marker's name is appended directly.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind("release-", 0) == 0) fs::remove(it->path(), ec);
  }
  write_file(folder + "release-" + version + ".txt", "fixture release marker\n");
  // version_prefix is compared only once detect_version has returned 1.
  return detect_version(folder.c_str()) == 1 && version == version_prefix;
}

std::map<std::string, std::string> install_view(const std::string &dir) {
  std::map<std::string, std::string> view = tree_files(dir);
  bool ok = false;
  std::map<std::string, std::string> entries = jar_entries(dir + "lib/pde.jar", &ok);
  // The jar's raw bytes are replaced, since they differ between equal installs; a jar that fails
  // to open gets its own text, so it cannot match a good one.
  view["lib/pde.jar"] = ok ? "jar entries:" : "a jar that does not open";
  for (const auto &e : entries) view["lib/pde.jar!" + e.first] = e.second;
  for (const std::string &rel : tree_list(dir))
    if (rel.back() == '/') view[rel] = "folder";
  /* The record's list holds the checksum of the jar, which libzip stamps
  ** with the time of each rewrite; the record's tests read it. */
  if (view.count(RECORD_FOLDER RECORD_LIST)) view[RECORD_FOLDER RECORD_LIST] = "the record's list";
  return view;
}

std::string archive_reason_hidden(const std::string &message) {
  const std::string head = "Unable to open file \"";
  if (message.compare(0, head.size(), head) != 0) return message;
  size_t reason = message.find("\": ", head.size());
  if (reason == std::string::npos) return message;
  // Steps over the quote, colon and space. In "Unable to open file \"lib/pde.jar\": X." the quote
  // is at 32, so the reason starts at 35; the length 37 just meets the minimum of 35 + 2.
  reason += 3;
  /* a reason of at least one character, then the closing full stop */
  if (message.size() < reason + 2 || message.back() != '.') return message;
  return message.substr(0, reason) + "<reason>.";
}

std::string system_reason_text(unsigned long code) {
  char text[256];
  plat_error_text(code, text, sizeof text);
  // Windows texts usually end in a full stop and a line break. Trimming first lets the stop be
  // added only where missing: "File exists" gives ": File exists.", and "The file exists.\r\n"
  // gives ": The file exists.".
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
  if (t.empty()) return ".";
  return ": " + t + (t.back() == '.' ? "" : ".");
}
