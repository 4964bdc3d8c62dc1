/*
** make_fixture_ide: builds a folder that looks like an Arduino IDE
** installation of one supported release, for trying the installer and
** for the tests of version detection.
**
**   make_fixture_ide <version> <state> <dest folder>
**
** What goes in is read from the payload's <version>/WINDOWS/
** directory_criteria.txt, not hard-coded: every "file:" and "dir:" path
** it tests, an archive for every "zipfile:" path, and for each jar of the
** "zipcksum:" tests a jar holding the tested class entries in the chosen
** state, beside a manifest and a few other classes of that release.
**
** A stock class is made to measure: arbitrary class-like bytes of the
** stock size whose four bytes after the class header are solved so that
** the file has the stock checksum (the checksum is affine in the data
** bits, and any 32 consecutive bits reach every value). A patched class
** is the payload's own replacement class of that release.
**
** The destination must not exist or be an empty folder; nothing that is
** already there is overwritten.
*/
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <zip.h>

#include "core.h"
#include "detect.h"

namespace fs = std::filesystem;

namespace {

typedef std::vector<unsigned char> Bytes;

/* How the tested class entries (and the folder around them) are made. */
enum State {
  STOCK, PATCHED, HALF, CROSS,
  MISSING_FILE, MISSING_DIR, CORRUPT_JAR, NO_ENTRY, WRONG_SIZE, WRONG_CKSUM,
  DAMAGED_ENTRY, LOCKED_ENTRY
};

struct StateName {
  const char *name;
  State state;
  const char *help;
};

const StateName states[] = {
    {"stock", STOCK, "the release's own classes (stock size and checksum)"},
    {"patched", PATCHED, "the classes this installer writes into the jar"},
    {"half", HALF, "the first tested class stock, the others patched"},
    {"cross", CROSS, "each tested class with the stock size but the patched checksum"},
    {"missing-file", MISSING_FILE, "broken: the last file the criteria test is left out"},
    {"missing-dir", MISSING_DIR, "broken: the last folder the criteria test is left out"},
    {"corrupt-jar", CORRUPT_JAR, "broken: the tested jar is cut in half"},
    {"no-entry", NO_ENTRY, "broken: the first tested class is not in the jar"},
    {"wrong-size", WRONG_SIZE, "broken: the first tested class has neither tested size"},
    {"wrong-cksum", WRONG_CKSUM, "broken: the first tested class has the stock size, a wrong checksum"},
    {"damaged-entry", DAMAGED_ENTRY, "broken: the first tested class cannot be decompressed"},
    {"locked-entry", LOCKED_ENTRY, "broken: the first tested class is encrypted"},
};

/* One "zipcksum:" test of the criteria file. */
struct ClassTest {
  std::string jar, entry;
  uint32_t cksum1, size1, cksum2, size2;
};

struct Criteria {
  std::vector<std::string> files, dirs, zipfiles;
  std::vector<ClassTest> classes;
};

/* ---- the criteria file -------------------------------------------- */

bool starts_with(const std::string &s, const char *prefix) {
  return s.compare(0, strlen(prefix), prefix) == 0;
}

bool add_class_test(const std::string &value, Criteria *c) {
  std::vector<char> buf(value.begin(), value.end());
  buf.push_back('\0');
  ZipCksumTest t;
  if (!zipcksum_parse(buf.data(), &t)) return false;
  c->classes.push_back({t.jar, t.entry, t.cksum1, t.size1, t.cksum2, t.size2});
  return true;
}

/* The tests of the criteria file at index, read as detection reads them. */
bool read_criteria(int index, Criteria *c) {
  const char *text = reinterpret_cast<const char *>(payload_data[index]);
  size_t at = 0;
  CriteriaLine line;
  while (criteria_next_line(text, payload_size[index], &at, &line)) {
    std::string value(line.value, line.length);
    switch (line.kind) {
      case CRITERIA_DIR: c->dirs.push_back(value); break;
      case CRITERIA_FILE: c->files.push_back(value); break;
      case CRITERIA_ZIPFILE: c->zipfiles.push_back(value); break;
      case CRITERIA_ZIPCKSUM:
        if (!add_class_test(value, c)) {
          fprintf(stderr, "make_fixture_ide: cannot read the test \"zipcksum:%s\"\n",
                  value.c_str());
          return false;
        }
        break;
      case CRITERIA_NO_TEST: break;
    }
  }
  return true;
}

/* ---- class bytes of a given size and checksum ---------------------- */

uint32_t cksum_of(const Bytes &b) {
  return cksum_finish(cksum_update(0, b.data(), b.size()), b.size());
}

/* Class-like filler: a class header, then tokens of a constant pool, so
** that the data compresses about as well as real class files. */
Bytes filler(size_t size, uint32_t seed) {
  static const char *const tokens[] = {
      "java/lang/String", "processing/app/", "Ljava/lang/Object;", "<init>",
      "()V", "Code", "LineNumberTable", "java/io/File", "getName", "\x01\x00\x10",
      "javax/swing/JPanel", "SourceFile", "\x0a\x00\x2f\x00\x31", "Preferences"};
  static const unsigned char header[] = {0xCA, 0xFE, 0xBA, 0xBE, 0x00, 0x00, 0x00, 0x31};
  Bytes b(size);
  size_t at = 0;
  for (; at < size && at < sizeof header; at++) b[at] = header[at];
  uint32_t x = seed * 2654435761u + 12345u;
  while (at < size) {
    x = x * 1103515245u + 12345u;
    const char *t = tokens[(x >> 16) % (sizeof tokens / sizeof *tokens)];
    for (; *t && at < size; t++) b[at++] = (unsigned char)*t;
    if (at < size) b[at++] = (unsigned char)(x >> 24);
  }
  return b;
}

void flip_bit(Bytes *b, size_t pos, int bit) { (*b)[pos + bit / 8] ^= (unsigned char)(1u << (bit % 8)); }

/* Sets the four bytes at pos so that the checksum of b becomes target. */
bool solve_cksum(Bytes *b, size_t pos, uint32_t target) {
  memset(b->data() + pos, 0, 4);
  uint32_t base = cksum_of(*b);
  uint32_t basis[32] = {0}, combo[32] = {0};
  for (int j = 0; j < 32; j++) {
    flip_bit(b, pos, j);
    uint32_t v = cksum_of(*b) ^ base, c = 1u << j;
    flip_bit(b, pos, j);
    for (int k = 31; k >= 0 && v; k--) {
      if (!((v >> k) & 1)) continue;
      if (!basis[k]) { basis[k] = v; combo[k] = c; break; }
      v ^= basis[k];
      c ^= combo[k];
    }
  }
  uint32_t rest = target ^ base, bits = 0;
  for (int k = 31; k >= 0; k--) {
    if (!((rest >> k) & 1)) continue;
    if (!basis[k]) return false;
    rest ^= basis[k];
    bits ^= combo[k];
  }
  for (int j = 0; j < 32; j++)
    if ((bits >> j) & 1) flip_bit(b, pos, j);
  return cksum_of(*b) == target;
}

bool made_to_measure(size_t size, uint32_t cksum, uint32_t seed, Bytes *out) {
  *out = filler(size, seed);
  if (size < 4) return cksum_of(*out) == cksum;
  return solve_cksum(out, size >= 12 ? 8 : size - 4, cksum);
}

/* The payload's replacement class, or one made to the patched numbers
** when the payload does not carry it. */
bool patched_class(const std::string &version, const ClassTest &t, Bytes *out) {
  int i = payload_find((version + "/WINDOWS/" + t.entry).c_str());
  if (i >= 0) {
    out->assign(payload_data[i], payload_data[i] + payload_size[i]);
    return true;
  }
  return made_to_measure(t.size2, t.cksum2, t.size2 ^ t.cksum2, out);
}

/* The bytes of tested class number n (in criteria order) for a state. */
bool class_bytes(const std::string &version, const ClassTest &t, size_t n, State state,
                 Bytes *out) {
  uint32_t seed = t.size1 + (uint32_t)n * 7919u;
  bool first = n == 0;
  if (state == PATCHED || (state == HALF && !first)) return patched_class(version, t, out);
  if (state == CROSS) return made_to_measure(t.size1, t.cksum2, seed, out);
  if (first && state == WRONG_SIZE) {
    uint32_t size = t.size1 + 1;
    while (size == t.size2) size++;
    return made_to_measure(size, t.cksum1, seed, out);
  }
  if (first && state == WRONG_CKSUM) {
    uint32_t sum = t.cksum1 ^ 1u;
    if (sum == t.cksum2) sum ^= 2u;
    return made_to_measure(t.size1, sum, seed, out);
  }
  return made_to_measure(t.size1, t.cksum1, seed, out);
}

/* ---- writing files and archives ----------------------------------- */

bool make_parent(const fs::path &p) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  if (ec) fprintf(stderr, "make_fixture_ide: cannot create \"%s\"\n", p.parent_path().c_str());
  return !ec;
}

bool write_file(const fs::path &p, const void *data, size_t size) {
  if (!make_parent(p)) return false;
  FILE *f = fopen(p.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "make_fixture_ide: cannot write \"%s\"\n", p.c_str());
    return false;
  }
  bool ok = fwrite(data, 1, size, f) == size;
  ok = fclose(f) == 0 && ok;
  return ok;
}

/* An archive entry; the bytes stay alive until the archive is closed. */
struct JarEntry {
  std::string name;
  Bytes data;
  bool locked;
};

bool add_entry(zip_t *za, const JarEntry &e) {
  if (!e.name.empty() && e.name.back() == '/') return zip_dir_add(za, e.name.c_str(), 0) >= 0;
  zip_source_t *src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
  if (!src) return false;
  zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
  if (i < 0) {
    zip_source_free(src);
    return false;
  }
  if (zip_set_file_compression(za, (zip_uint64_t)i, ZIP_CM_DEFLATE, 0) < 0) return false;
  if (e.locked &&
      zip_file_set_encryption(za, (zip_uint64_t)i, ZIP_EM_AES_256, "fixture") < 0)
    return false;
  return true;
}

bool write_archive(const fs::path &p, const std::vector<JarEntry> &entries) {
  if (!make_parent(p)) return false;
  int error = 0;
  zip_t *za = zip_open(p.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!za) {
    fprintf(stderr, "make_fixture_ide: cannot create the archive \"%s\"\n", p.c_str());
    return false;
  }
  for (const JarEntry &e : entries) {
    if (!add_entry(za, e)) {
      fprintf(stderr, "make_fixture_ide: cannot add \"%s\": %s\n", e.name.c_str(),
              zip_strerror(za));
      zip_discard(za);
      return false;
    }
  }
  if (zip_close(za) < 0) {
    fprintf(stderr, "make_fixture_ide: cannot write \"%s\": %s\n", p.c_str(), zip_strerror(za));
    zip_discard(za);
    return false;
  }
  return true;
}

Bytes text_bytes(const std::string &s) { return Bytes(s.begin(), s.end()); }

/* The manifest and a few classes of the release that no test reads. */
void add_ordinary_entries(const std::string &version, const Criteria &c,
                          std::vector<JarEntry> *entries) {
  std::string manifest = version + "/WINDOWS/META-INF/MANIFEST.MF";
  int m = payload_find(manifest.c_str());
  Bytes mf = m >= 0 ? Bytes(payload_data[m], payload_data[m] + payload_size[m])
                    : text_bytes("Manifest-Version: 1.0\r\nCreated-By: make_fixture_ide\r\n\r\n");
  entries->push_back({"META-INF/", Bytes(), false});
  entries->push_back({"META-INF/MANIFEST.MF", mf, false});
  entries->push_back({"processing/", Bytes(), false});
  entries->push_back({"processing/app/", Bytes(), false});
  std::string prefix = version + "/WINDOWS/processing/app/";
  int added = 0;
  for (int i = 0; i < PAYLOAD_COUNT && added < 4; i++) {
    std::string name = payload_name[i];
    if (!starts_with(name, prefix.c_str()) || name.find('/', prefix.size()) != std::string::npos)
      continue;
    std::string entry = name.substr(version.size() + 9);
    bool tested = false;
    for (const ClassTest &t : c.classes) tested = tested || t.entry == entry;
    if (tested) continue;
    entries->push_back({entry, Bytes(payload_data[i], payload_data[i] + payload_size[i]), false});
    added++;
  }
  if (added == 0) {
    entries->push_back({"processing/app/Preferences.class", filler(5000, 1), false});
    entries->push_back({"processing/app/Sketch.class", filler(9000, 2), false});
  }
}

/* ---- breaking a written jar ---------------------------------------- */

bool read_whole(const fs::path &p, Bytes *out) {
  FILE *f = fopen(p.c_str(), "rb");
  if (!f) return false;
  unsigned char chunk[8192];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  fclose(f);
  return true;
}

uint32_t le16(const Bytes &b, size_t at) { return b[at] | (uint32_t)b[at + 1] << 8; }

/* The first entry of the jar starts at offset 0; give its deflate stream
** the reserved block type, so that reading it fails at once. */
bool damage_first_entry(const fs::path &p) {
  Bytes b;
  if (!read_whole(p, &b) || b.size() < 31 || le16(b, 0) != 0x4b50 || le16(b, 8) != 8) {
    fprintf(stderr, "make_fixture_ide: \"%s\" does not start with a deflated entry\n", p.c_str());
    return false;
  }
  size_t data = 30 + le16(b, 26) + le16(b, 28);
  if (data >= b.size()) return false;
  b[data] |= 0x06;
  return write_file(p, b.data(), b.size());
}

bool cut_in_half(const fs::path &p) {
  Bytes b;
  if (!read_whole(p, &b)) return false;
  b.resize(b.size() / 2);
  return write_file(p, b.data(), b.size());
}

/* ---- the folder ---------------------------------------------------- */

bool is_jar_of_tests(const Criteria &c, const std::string &path) {
  for (const ClassTest &t : c.classes)
    if (t.jar == path) return true;
  return false;
}

bool ends_with_text(const std::string &s, const char *suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

/* A small valid archive, for paths that are tested as archives or that
** an IDE keeps as jars. */
bool write_small_archive(const fs::path &p) {
  std::vector<JarEntry> e;
  e.push_back({"META-INF/", Bytes(), false});
  e.push_back({"META-INF/MANIFEST.MF", text_bytes("Manifest-Version: 1.0\r\n\r\n"), false});
  return write_archive(p, e);
}

/* A file whose only job is to exist. */
bool write_placeholder(const fs::path &p, const std::string &name) {
  std::string text = "fixture file " + name + "\n";
  return write_file(p, text.data(), text.size());
}

bool write_plain_files(const fs::path &dest, const Criteria &c, State state) {
  for (size_t i = 0; i < c.files.size(); i++) {
    const std::string &f = c.files[i];
    if (state == MISSING_FILE && i + 1 == c.files.size()) continue;
    if (is_jar_of_tests(c, f) || fs::exists(dest / f)) continue;
    bool ok = ends_with_text(f, ".jar") ? write_small_archive(dest / f)
                                        : write_placeholder(dest / f, f);
    if (!ok) return false;
  }
  for (const std::string &z : c.zipfiles)
    if (!is_jar_of_tests(c, z) && !fs::exists(dest / z) && !write_small_archive(dest / z))
      return false;
  return true;
}

bool make_dirs(const fs::path &dest, const Criteria &c, State state) {
  for (size_t i = 0; i < c.dirs.size(); i++) {
    if (state == MISSING_DIR && i + 1 == c.dirs.size()) continue;
    std::error_code ec;
    fs::create_directories(dest / c.dirs[i], ec);
    if (ec) {
      fprintf(stderr, "make_fixture_ide: cannot create \"%s\"\n", (dest / c.dirs[i]).c_str());
      return false;
    }
  }
  return true;
}

/* One jar with the tested classes of that jar, numbered across the file. */
bool write_jar(const fs::path &dest, const std::string &version, const Criteria &c,
               const std::string &jar, State state) {
  std::vector<JarEntry> tested, entries;
  for (size_t n = 0; n < c.classes.size(); n++) {
    const ClassTest &t = c.classes[n];
    if (t.jar != jar || (n == 0 && state == NO_ENTRY)) continue;
    JarEntry e{t.entry, Bytes(), n == 0 && state == LOCKED_ENTRY};
    if (!class_bytes(version, t, n, state, &e.data)) {
      fprintf(stderr, "make_fixture_ide: cannot make \"%s\"\n", t.entry.c_str());
      return false;
    }
    tested.push_back(e);
  }
  bool holds_first = !c.classes.empty() && c.classes[0].jar == jar;
  /* The damaged entry goes first, where its data is easy to find. */
  if (state == DAMAGED_ENTRY && holds_first) entries = tested;
  add_ordinary_entries(version, c, &entries);
  if (!(state == DAMAGED_ENTRY && holds_first))
    entries.insert(entries.end(), tested.begin(), tested.end());
  fs::path p = dest / jar;
  if (!write_archive(p, entries)) return false;
  if (!holds_first) return true;
  if (state == CORRUPT_JAR) return cut_in_half(p);
  if (state == DAMAGED_ENTRY) return damage_first_entry(p);
  return true;
}

bool write_jars(const fs::path &dest, const std::string &version, const Criteria &c,
                State state) {
  std::vector<std::string> done;
  for (const ClassTest &t : c.classes) {
    bool seen = false;
    for (const std::string &d : done) seen = seen || d == t.jar;
    if (seen) continue;
    done.push_back(t.jar);
    if (!write_jar(dest, version, c, t.jar, state)) return false;
  }
  return true;
}

bool dest_usable(const fs::path &dest) {
  std::error_code ec;
  if (!fs::exists(dest, ec)) return true;
  if (fs::is_directory(dest, ec) && fs::is_empty(dest, ec)) return true;
  fprintf(stderr, "make_fixture_ide: \"%s\" exists and is not an empty folder\n", dest.c_str());
  return false;
}

void usage(void) {
  fprintf(stderr,
          "usage: make_fixture_ide <version> <state> <dest folder>\n"
          "       make_fixture_ide --releases   (the versions, one a line)\n"
          "\n"
          "Builds a folder that the installer recognises (or, for the broken states,\n"
          "should not recognise) as an Arduino IDE installation of <version>: the files\n"
          "and folders that the release's directory_criteria.txt tests, and a\n"
          "lib/pde.jar whose tested classes are in the given state.\n"
          "\n"
          "versions:");
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int n = criteria_version_length(i);
    if (n >= 0) fprintf(stderr, " %.*s", n, payload_name[i]);
  }
  fprintf(stderr, "\nstates:\n");
  for (const StateName &s : states) fprintf(stderr, "  %-14s %s\n", s.name, s.help);
  fprintf(stderr,
          "\nThe destination is created; it must not exist or be an empty folder.\n"
          "Example: make_fixture_ide 0022 stock /tmp/arduino-0022\n");
}

int find_criteria(const std::string &version) {
  return payload_find((version + RELEASE_CRITERIA).c_str());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && strcmp(argv[1], "--releases") == 0) {
    for (int i = 0; i < PAYLOAD_COUNT; i++) {
      int n = criteria_version_length(i);
      if (n >= 0) printf("%.*s\n", n, payload_name[i]);
    }
    return 0;
  }
  if (argc != 4) {
    usage();
    return 2;
  }
  std::string version = argv[1];
  int index = find_criteria(version);
  const StateName *state = nullptr;
  for (const StateName &s : states)
    if (strcmp(argv[2], s.name) == 0) state = &s;
  if (index < 0 || !state) {
    fprintf(stderr, "make_fixture_ide: unknown %s \"%s\"\n\n", index < 0 ? "version" : "state",
            index < 0 ? argv[1] : argv[2]);
    usage();
    return 2;
  }
  fs::path dest = argv[3];
  Criteria c;
  if (!dest_usable(dest) || !read_criteria(index, &c)) return 1;
  std::error_code ec;
  fs::create_directories(dest, ec);
  if (ec) {
    fprintf(stderr, "make_fixture_ide: cannot create \"%s\"\n", dest.c_str());
    return 1;
  }
  if (!make_dirs(dest, c, state->state) || !write_jars(dest, version, c, state->state) ||
      !write_plain_files(dest, c, state->state))
    return 1;
  return 0;
}
