/*
** payloadgen: turns a payload tree into the C++ source of the payload
** table (PAYLOAD_COUNT, payload_name, payload_size, payload_data).
**
**   payloadgen <tree> <output.cpp>
**
** Each regular file becomes one entry; its path below the tree, with '/'
** separators, is the name. Entries are emitted in install order: tool
** programs, driver INF, IDE sources, keyword files, the WINDOWS trees
** (manifest, classes, criteria, locations), version libraries, version
** examples, board examples, cores, optional libraries (case-insensitive
** by library), page images and other files, board lists. Release trees
** follow one another in byte order of their folder names.
**
** The generator refuses a tree the installer could not handle safely: a
** name that is not plain relative ASCII ('\', "." or ".." components,
** control characters), a name Windows would not store as written, or a
** location value that could leave the Arduino folder. The naming rules
** (tools, the safe relative path, Windows names) are those of
** payload/payload_names.h, shared with the installer. Contents are
** emitted as string literals with octal escapes, which compilers swallow
** quickly even for megabytes of data.
*/
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

/* By its path, so that the generator builds from this one file on any
** host. */
#include "../payload/payload_names.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string name;
  std::string data;
  int rank = 0;
  std::string version;
  int sub = 0;
  std::string libkey;
};

bool starts(const std::string &s, const char *p) { return s.rfind(p, 0) == 0; }
bool ends(const std::string &s, const char *p) {
  size_t n = strlen(p);
  return s.size() >= n && s.compare(s.size() - n, n, p) == 0;
}

std::string lower(std::string s) {
  for (char &c : s) c = (char)tolower((unsigned char)c);
  return s;
}

/* A component list that stays below the folder it is joined to (the
** installer's own rule, relative_path_fault), with no empty component,
** only plain ASCII and every component a name Windows stores as written. */
bool plain_relative(const std::string &p, std::string *why) {
  if (p.empty()) { *why = "is empty"; return true; }
  if (const char *fault = relative_path_fault(p.c_str())) { *why = fault; return false; }
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(start, end - start);
    if (part.empty() && end != p.size()) { *why = "has an empty component"; return false; }
    for (unsigned char c : part)
      if (c < 0x20) { *why = "holds a character outside plain ASCII"; return false; }
    const char *not_stored = nullptr;
    if (!windows_storable(part.data(), part.size(), &not_stored)) { *why = not_stored; return false; }
    start = end + 1;
  }
  for (unsigned char c : p)
    if (c > 0x7e) { *why = "holds a character outside plain ASCII"; return false; }
  return true;
}

void classify(Entry &e) {
  const std::string &n = e.name;
  size_t slash = n.find('/');
  if (isdigit((unsigned char)n[0])) {
    e.version = n.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : n.substr(slash + 1);
    if (rest == "keywords.txt") e.rank = 3;
    else if (rest == "boards.txt") e.rank = 11;
    else if (starts(rest, "WINDOWS/")) {
      e.rank = 4;
      if (rest == "WINDOWS/META-INF/MANIFEST.MF") e.sub = 0;
      else if (rest == "WINDOWS/directory_criteria.txt") e.sub = 2;
      else if (rest == "WINDOWS/locations.txt") e.sub = 3;
      else e.sub = 1;
    } else if (starts(rest, "libraries/")) e.rank = 5;
    else if (starts(rest, "examples/")) e.rank = 6;
    else { e.rank = 2; e.sub = rest.find('/') == std::string::npos ? 0 : 1; }
    return;
  }
  for (int i = 0; i < TOOL_NAME_COUNT; i++)
    if (n == TOOL_NAMES[i]) { e.rank = 0; e.sub = i; return; }
  if (is_tool_name(n.c_str())) { e.rank = 0; e.sub = 100; return; }
  if (ends(n, ".inf")) { e.rank = 1; return; }
  if (starts(n, "examples/")) { e.rank = 7; return; }
  if (starts(n, "cores/")) { e.rank = 8; return; }
  if (starts(n, "libraries/")) {
    std::string rest = n.substr(10);
    size_t s = rest.find('/');
    std::string lib = rest.substr(0, s);
    if (s == std::string::npos) {
      size_t dot = lib.rfind('.');
      if (dot != std::string::npos && dot > 0) lib = lib.substr(0, dot);
    }
    e.rank = 9;
    e.libkey = lower(lib) + '\n' + lib;
    return;
  }
  e.rank = 10;
}

bool sort_before(const Entry &a, const Entry &b) {
  return std::tie(a.rank, a.version, a.sub, a.libkey, a.name) <
         std::tie(b.rank, b.version, b.sub, b.libkey, b.name);
}

/* Every quoted value of a locations.txt must name a place inside the
** Arduino folder. */
bool check_locations(const Entry &e) {
  const std::string &t = e.data;
  size_t q = 0;
  while ((q = t.find('"', q)) != std::string::npos) {
    size_t close = t.find('"', q + 1);
    if (close == std::string::npos) close = t.size();
    std::string value = t.substr(q + 1, close - q - 1);
    std::string why;
    if (value.empty() || !plain_relative(value, &why)) {
      if (value.empty()) why = "is empty";
      fprintf(stderr, "payloadgen: %s: location value \"%s\" %s\n",
              e.name.c_str(), value.c_str(), why.c_str());
      return false;
    }
    q = close + 1;
  }
  return true;
}

void emit_literal(FILE *out, const std::string &data) {
  static const char oct[] = "01234567";
  char line[512];
  size_t len = 0;
  line[len++] = '"';
  for (unsigned char c : data) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      line[len++] = (char)c;
    } else {
      line[len++] = '\\';
      line[len++] = oct[(c >> 6) & 7];
      line[len++] = oct[(c >> 3) & 7];
      line[len++] = oct[c & 7];
    }
    if (len > 400) {
      line[len++] = '"';
      line[len++] = '\n';
      fwrite(line, 1, len, out);
      len = 0;
      line[len++] = '"';
    }
  }
  line[len++] = '"';
  fwrite(line, 1, len, out);
}

bool read_tree(const fs::path &root, std::vector<Entry> *entries) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) {
    fprintf(stderr, "payloadgen: cannot list %s: %s\n", root.string().c_str(),
            ec.message().c_str());
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    if (!it->is_regular_file()) continue;
    Entry e;
    e.name = it->path().lexically_relative(root).generic_string();
    std::string why;
    if (!plain_relative(e.name, &why)) {
      fprintf(stderr, "payloadgen: refusing name \"%s\": it %s\n", e.name.c_str(),
              why.c_str());
      return false;
    }
    std::ifstream in(it->path(), std::ios::binary);
    e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      fprintf(stderr, "payloadgen: cannot read %s\n", it->path().string().c_str());
      return false;
    }
    classify(e);
    if (ends(e.name, "/WINDOWS/locations.txt") && !check_locations(e)) return false;
    entries->push_back(std::move(e));
  }
  return true;
}

bool write_table(const char *path, const std::vector<Entry> &entries) {
  std::string tmp = std::string(path) + ".tmp";
  FILE *out = fopen(tmp.c_str(), "wb");
  if (!out) {
    fprintf(stderr, "payloadgen: cannot write %s\n", tmp.c_str());
    return false;
  }
  static char buffer[1 << 16];
  setvbuf(out, buffer, _IOFBF, sizeof buffer);
  size_t n = entries.size();
  fprintf(out, "/* Generated by payloadgen; do not edit. */\n#include <stdint.h>\n\n");
  fprintf(out, "extern const int PAYLOAD_COUNT;\nextern const char *const payload_name[];\n"
               "extern const uint32_t payload_size[];\n"
               "extern const unsigned char *const payload_data[];\n\n");
  fprintf(out, "const int PAYLOAD_COUNT = %zu;\n\n", n);
  for (size_t i = 0; i < n; i++) {
    fprintf(out, "static const char d%zu[] =\n", i);
    emit_literal(out, entries[i].data);
    fprintf(out, ";\n");
  }
  fprintf(out, "\nconst char *const payload_name[] = {\n");
  for (size_t i = 0; i < n; i++) {
    fputs("  ", out);
    emit_literal(out, entries[i].name);
    fputs(",\n", out);
  }
  if (n == 0) fputs("  0\n", out);
  fprintf(out, "};\n\nconst uint32_t payload_size[] = {\n");
  for (size_t i = 0; i < n; i++) fprintf(out, "  %zuu,\n", entries[i].data.size());
  if (n == 0) fputs("  0\n", out);
  fprintf(out, "};\n\nconst unsigned char *const payload_data[] = {\n");
  for (size_t i = 0; i < n; i++) fprintf(out, "  (const unsigned char *)d%zu,\n", i);
  if (n == 0) fputs("  0\n", out);
  fprintf(out, "};\n");
  bool ok = fflush(out) == 0 && !ferror(out);
  ok = (fclose(out) == 0) && ok;
  std::error_code ec;
  if (ok) fs::rename(tmp, path, ec);
  if (!ok || ec) {
    fprintf(stderr, "payloadgen: failed writing %s\n", path);
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: payloadgen <tree> <output.cpp>\n");
    return 2;
  }
  std::vector<Entry> entries;
  if (!read_tree(argv[1], &entries)) return 1;
  std::sort(entries.begin(), entries.end(), sort_before);
  return write_table(argv[2], entries) ? 0 : 1;
}
