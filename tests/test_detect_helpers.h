/*
** Helpers of the version detection tests: a temporary folder for the
** process, copies of the fixture IDE folders that make_fixture_ide made
** at build time (FIXTURE_IDES), and small file and archive utilities.
*/
#ifndef TOLVEX_TEST_DETECT_HELPERS_H
#define TOLVEX_TEST_DETECT_HELPERS_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

#include "core.h"
#include "detect.h"
#include "test_support.h"

namespace detect_test {

namespace fs = std::filesystem;

/* One temporary folder per process, removed at exit. */
inline const std::string &temp_root() {
  static std::string root;
  if (root.empty()) {
    root = support::make_temp_folder("tolvex-detect");
    atexit([] { support::remove_tree(root); });
  }
  return root;
}

/* A fresh, not yet existing path below the temporary folder. */
inline std::string fresh_path(const std::string &hint) {
  static int counter = 0;
  return temp_root() + "/" + hint + "-" + std::to_string(++counter);
}

/* The fixture IDE folder of that release and state as made at build time. */
inline std::string fixture_ide(const std::string &version, const std::string &state) {
  return std::string(FIXTURE_IDES) + "/" + version + "-" + state;
}

/* A copy of a fixture IDE folder at dest (created with the folders above
** it); true on success. */
inline bool make_ide_at(const std::string &version, const std::string &state,
                        const std::string &dest) {
  std::string folder = dest;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  fs::create_directories(fs::path(folder).parent_path(), ec);
  return fs::is_directory(fixture_ide(version, state)) &&
         support::copy_tree(fixture_ide(version, state), folder);
}

/* A copy of the fixture folder called name ("<release>-<state>"); its
** path ends in '/'. */
inline std::string make_ide_at_name(const std::string &name) {
  std::string dest = fresh_path(name);
  EXPECT_TRUE(support::copy_tree(std::string(FIXTURE_IDES) + "/" + name, dest)) << name;
  return dest + "/";
}

/* A new fixture IDE folder; its path ends in '/'. Fails the test when it
** cannot be made. */
inline std::string make_ide(const std::string &version, const std::string &state) {
  std::string dest = fresh_path(version + "-" + state);
  EXPECT_TRUE(make_ide_at(version, state, dest)) << version << " " << state;
  return dest + "/";
}

inline bool write_text(const std::string &path, const std::string &text) {
  return support::write_file(path, text);
}

inline std::string read_text(const std::string &path) { return support::read_file(path); }

inline std::string entry_text(int index) {
  return std::string(reinterpret_cast<const char *>(payload_data[index]), payload_size[index]);
}

/* Deletes one entry of an archive in place. */
inline bool remove_jar_entry(const std::string &jar, const char *entry) {
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), 0, &error);
  if (!za) return false;
  zip_int64_t i = zip_name_locate(za, entry, 0);
  if (i < 0 || zip_delete(za, (zip_uint64_t)i) < 0 || zip_close(za) < 0) {
    zip_discard(za);
    return false;
  }
  return true;
}

/* The bytes of one archive entry. */
inline bool read_jar_entry(const std::string &jar, const char *entry, std::string *out) {
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  if (!za) return false;
  zip_file_t *f = zip_fopen(za, entry, 0);
  bool ok = f != nullptr;
  char buf[8192];
  zip_int64_t n;
  while (ok && (n = zip_fread(f, buf, sizeof buf)) > 0) out->append(buf, (size_t)n);
  if (f) zip_fclose(f);
  zip_discard(za);
  return ok;
}

/* A new archive holding the given (name, bytes) entries. */
inline bool write_jar(const std::string &jar,
                      const std::vector<std::pair<std::string, std::string>> &entries) {
  std::error_code ec;
  fs::create_directories(fs::path(jar).parent_path(), ec);
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!za) return false;
  for (const auto &e : entries) {
    zip_source_t *src = zip_source_buffer(za, e.second.data(), e.second.size(), 0);
    if (!src || zip_file_add(za, e.first.c_str(), src, 0) < 0) {
      if (src) zip_source_free(src);
      zip_discard(za);
      return false;
    }
  }
  if (zip_close(za) < 0) {
    zip_discard(za);
    return false;
  }
  return true;
}

/* Restores the working folder when it goes out of scope. */
class WorkingFolder {
public:
  explicit WorkingFolder(const std::string &path) : saved_(fs::current_path(ec_)) {
    fs::current_path(path, ec_);
  }
  bool ok() const { return !ec_; }
  ~WorkingFolder() {
    std::error_code ec;
    fs::current_path(saved_, ec);
  }

private:
  std::error_code ec_;
  fs::path saved_;
};

/* One "zipcksum:" test the plain way: its own opening of the archive,
** with the consistency check, and the whole entry read. */
inline bool reference_zipcksum(const std::string &folder, const std::string &value) {
  std::vector<char> text(value.begin(), value.end());
  text.push_back('\0');
  ZipCksumTest t;
  if (!zipcksum_parse(text.data(), &t)) return false;
  int error = 0;
  zip_t *za = zip_open((folder + t.jar).c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
  if (!za) return false;
  bool ok = false;
  zip_int64_t i = zip_name_locate(za, t.entry, 0);
  zip_stat_t st;
  zip_stat_init(&st);
  if (i >= 0 && zip_stat_index(za, (zip_uint64_t)i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      (st.size == t.size1 || st.size == t.size2)) {
    zip_file_t *f = zip_fopen_index(za, (zip_uint64_t)i, 0);
    uint32_t crc = 0;
    bool read_ok = f != nullptr;
    char buf[4096];
    zip_int64_t n;
    while (read_ok && (n = zip_fread(f, buf, sizeof buf)) != 0) {
      if (n < 0) read_ok = false;
      else crc = cksum_update(crc, buf, (size_t)n);
    }
    if (f) zip_fclose(f);
    uint32_t sum = cksum_finish(crc, st.size);
    ok = read_ok && (sum == t.cksum1 || sum == t.cksum2);
  }
  zip_discard(za);
  return ok;
}

/* A criteria file evaluated line by line the plain way, every jar test
** opening its archive afresh: what detection must answer, however it
** shares the openings of an archive between tests. Folders here are
** short, so no value is cut. */
inline bool reference_criteria_match(const std::string &folder, int index) {
  std::string text = entry_text(index);
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    bool ok = true;
    if (line.compare(0, 4, "dir:") == 0) {
      ok = dir_exists((folder + line.substr(4)).c_str());
    } else if (line.compare(0, 5, "file:") == 0) {
      FILE *f = fopen((folder + line.substr(5)).c_str(), "r");
      ok = f != nullptr;
      if (f) fclose(f);
    } else if (line.compare(0, 8, "zipfile:") == 0) {
      int error = 0;
      zip_t *za = zip_open((folder + line.substr(8)).c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
      ok = za != nullptr;
      if (za) zip_discard(za);
    } else if (line.compare(0, 9, "zipcksum:") == 0) {
      ok = reference_zipcksum(folder, line.substr(9));
    }
    if (!ok) return false;
  }
  return true;
}

/* The fixture folders made at build time, every release in every state,
** as "<release>-<state>" names. */
inline std::vector<std::string> every_fixture_folder() {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto &e : fs::directory_iterator(FIXTURE_IDES, ec))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/* For every fixture folder, the answers of criteria_match for every
** criteria file of the payload and of detect_version equal those of the
** plain evaluation; gives how many folders a release was found in. */
inline int expect_answers_of_plain_evaluation() {
  int recognised = 0;
  for (const std::string &name : every_fixture_folder()) {
    std::string folder = make_ide_at_name(name);
    int first = -1;
    for (int i = 0; i < PAYLOAD_COUNT; i++) {
      if (criteria_version_length(i) < 0) continue;
      bool plain = reference_criteria_match(folder, i);
      EXPECT_EQ(criteria_match(folder.c_str(), i), plain ? 1 : 0) << name << " " << payload_name[i];
      if (plain && first < 0) first = i;
    }
    EXPECT_EQ(detect_version(folder.c_str()), first >= 0 ? 1 : 0) << name;
    std::string want = first >= 0 ? std::string(payload_name[first], (size_t)criteria_version_length(first)) : "";
    EXPECT_EQ(std::string(version_prefix), want) << name;
    if (first >= 0) recognised++;
  }
  return recognised;
}

/* Keeps last_error_text at a known text, to show nothing writes it. */
inline void mark_error_text() { set_error("%s", "untouched marker"); }
inline bool error_text_untouched() { return strcmp(last_error_text, "untouched marker") == 0; }

}  // namespace detect_test

#endif
