/*
** IDE-sized jars (ide_jar.h). The filler entries are sized from what the
** entries added so far cost in the jar, so that the last batch lands near
** both the entry count and the byte size of a real IDE jar.
*/
#include "ide_jar.h"

#include <stdint.h>
#include <stdio.h>

#include <filesystem>

#include <zip.h>

#include "alternate.h"
#include "core.h"
#include "detect.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

/* Class-like bytes: a class header, then runs of the tokens class files
** are full of between runs of noise. */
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

long entry_count(const std::string &jar) {
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  if (!za) fail("cannot open " + jar);
  long n = (long)zip_get_num_entries(za, 0);
  zip_discard(za);
  return n;
}

/* Adds count entries of about size bytes each, numbered from first. */
void add_batch(const std::string &jar, int first, int count, size_t size) {
  int error = 0;
  zip_t *za = zip_open(jar.c_str(), 0, &error);
  if (!za) fail("cannot open " + jar);
  std::vector<std::string> data((size_t)count);
  for (int i = 0; i < count; i++) {
    int n = first + i;
    data[(size_t)i] = class_like(size / 2 + (size_t)(n * 37 % 1000) * size / 1000, (uint32_t)n);
    char name[96];
    snprintf(name, sizeof name, "processing/app/filler/Part%04d.class", n);
    zip_source_t *src = zip_source_buffer(za, data[(size_t)i].data(), data[(size_t)i].size(), 0);
    if (!src || zip_file_add(za, name, src, 0) < 0) fail("cannot grow " + jar);
  }
  if (zip_close(za) < 0) fail("cannot write " + jar);
}

}  // namespace

void grow_to_ide_size(const std::string &jar) {
  const int BATCH = 40;
  size_t guess = 6000; /* bytes of class data per entry, corrected batch by batch */
  for (int first = 0;;) {
    long entries = entry_count(jar), bytes = (long)fs::file_size(jar);
    long missing = IDE_JAR_ENTRIES - entries;
    if (missing <= 0) return;
    int count = missing < BATCH ? (int)missing : BATCH;
    double per_entry = (double)(IDE_JAR_BYTES - bytes) / (double)missing;
    add_batch(jar, first, count, guess);
    first += count;
    double cost = (double)((long)fs::file_size(jar) - bytes) / count;
    if (cost > 0 && per_entry > 0) guess = (size_t)((double)guess * per_entry / cost) + 1;
  }
}

std::vector<std::string> payload_releases(void) {
  std::vector<std::string> releases;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int n = criteria_version_length(i);
    if (n >= 0) releases.push_back(std::string(payload_name[i], (size_t)n));
  }
  return releases;
}

std::string ide_sized_folder(const std::string &release, const std::string &dest) {
  if (!support::copy_tree(std::string(STOCK_FOLDERS) + "/" + release, dest))
    fail("cannot copy the stock folder of " + release + " to " + dest);
  grow_to_ide_size(dest + "/lib/pde.jar");
  return dest + "/";
}

void describe_jar(const std::string &jar, long *entries, long *bytes) {
  *entries = entry_count(jar);
  *bytes = (long)fs::file_size(jar);
}

/* Windows copies no folder named with a trailing '/'. */
static std::string without_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void copy_folder(const std::string &from, const std::string &to) {
  support::remove_tree(without_slash(to));
  if (!support::copy_tree(without_slash(from), without_slash(to)))
    fail("cannot copy " + from + " to " + to);
}

}  // namespace bench
