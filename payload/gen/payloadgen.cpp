/*
** payloadgen: turns a payload tree into the C++ source of the payload
** table (PAYLOAD_COUNT, payload_name, payload_size, payload_data).
**
**   payloadgen <tree> <output.cpp>
**   payloadgen --listing <listing.txt> <output.cpp> [<include folder>]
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
** payload/payload_names.h, shared with the installer. Test fixtures
** may be written as a listing instead of a tree (see "Listings" below).
** Contents are emitted as string literals with octal escapes, which
** compilers swallow quickly even for megabytes of data.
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

#include "payload_names.h"

namespace fs = std::filesystem;

namespace {

/* The install order: entries sort by rank, then (in the release trees)
** by release, by the place inside the rank, by library and by name. */
enum Rank {
  RANK_TOOL,              /* place: the shipped order of TOOL_NAMES */
  RANK_INF,
  RANK_IDE_SOURCE,        /* {release}/{Class}.java; other loose release files after them */
  RANK_KEYWORDS,
  RANK_WINDOWS_TREE,      /* place: manifest, classes, criteria, locations */
  RANK_RELEASE_LIBRARY,
  RANK_RELEASE_EXAMPLE,
  RANK_BOARD_EXAMPLE,
  RANK_CORE,
  RANK_OPTIONAL_LIBRARY,  /* by library, case-insensitive, then by name */
  RANK_OTHER,             /* the page images and whatever else */
  RANK_BOARD_LIST
};

/* The places inside a WINDOWS tree. */
enum { PLACE_MANIFEST, PLACE_CLASS, PLACE_CRITERIA, PLACE_LOCATIONS };

/* The place of a tool program that is none of the shipped ones. */
enum { PLACE_OTHER_TOOL = 100 };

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
    std::string rest = slash == std::string::npos ? "" : n.substr(slash);
    if (rest == RELEASE_KEYWORDS) e.rank = RANK_KEYWORDS;
    else if (rest == RELEASE_BOARDS) e.rank = RANK_BOARD_LIST;
    else if (starts(rest, RELEASE_WINDOWS)) {
      e.rank = RANK_WINDOWS_TREE;
      if (rest == RELEASE_MANIFEST) e.sub = PLACE_MANIFEST;
      else if (rest == RELEASE_CRITERIA) e.sub = PLACE_CRITERIA;
      else if (rest == RELEASE_LOCATIONS) e.sub = PLACE_LOCATIONS;
      else e.sub = PLACE_CLASS;
    } else if (starts(rest, RELEASE_LIBRARIES)) e.rank = RANK_RELEASE_LIBRARY;
    else if (starts(rest, RELEASE_EXAMPLES)) e.rank = RANK_RELEASE_EXAMPLE;
    else {
      e.rank = RANK_IDE_SOURCE;
      e.sub = rest.find('/', 1) == std::string::npos ? 0 : 1;
    }
    return;
  }
  for (int i = 0; i < TOOL_NAME_COUNT; i++)
    if (n == TOOL_NAMES[i]) { e.rank = RANK_TOOL; e.sub = i; return; }
  if (is_tool_name(n.c_str())) { e.rank = RANK_TOOL; e.sub = PLACE_OTHER_TOOL; return; }
  if (ends(n, INF_SUFFIX)) { e.rank = RANK_INF; return; }
  if (starts(n, EXAMPLES_FOLDER)) { e.rank = RANK_BOARD_EXAMPLE; return; }
  if (starts(n, CORES_FOLDER)) { e.rank = RANK_CORE; return; }
  if (starts(n, LIBRARIES_FOLDER)) {
    std::string rest = n.substr(sizeof LIBRARIES_FOLDER - 1);
    size_t s = rest.find('/');
    std::string lib = rest.substr(0, s);
    if (s == std::string::npos) {
      size_t dot = lib.rfind('.');
      if (dot != std::string::npos && dot > 0) lib = lib.substr(0, dot);
    }
    e.rank = RANK_OPTIONAL_LIBRARY;
    e.libkey = lower(lib) + '\n' + lib;
    return;
  }
  e.rank = RANK_OTHER;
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
    fprintf(stderr, "payloadgen: cannot list %s: %s\n", root.u8string().c_str(),
            ec.message().c_str());
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    if (!it->is_regular_file()) continue;
    Entry e;
    /* As UTF-8 whatever the locale: on Windows the narrow form would go
    ** through the system's code page, which may not hold the name. */
    e.name = it->path().lexically_relative(root).generic_u8string();
    std::string why;
    if (!plain_relative(e.name, &why)) {
      fprintf(stderr, "payloadgen: refusing name \"%s\": it %s\n", e.name.c_str(),
              why.c_str());
      return false;
    }
    std::ifstream in(it->path(), std::ios::binary);
    e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      fprintf(stderr, "payloadgen: cannot read %s\n", it->path().u8string().c_str());
      return false;
    }
    classify(e);
    if (ends(e.name, RELEASE_LOCATIONS) && !check_locations(e)) return false;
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

/* ---- Listings -------------------------------------------------------
** A listing is a text file that describes a small payload line by line,
** so a test fixture needs no tree on disk (and may hold names no disk
** could carry). Blank lines and lines starting with '#' are skipped.
**
**   %keep-order           entries keep the listing's order instead of
**                         the install order
**   %unsafe-names         names and location values the tree mode would
**                         refuse are taken as written (for fixtures of
**                         the installer's own refusals)
**   <name> = <text>       an entry holding <text>
**   <name> < <path> [crlf] [nolf]
**                         an entry holding the file <path> below the
**                         include folder; crlf turns every LF into CR LF,
**                         nolf drops the final line feeds
**
** Directives come before the first entry. In names and texts, \n \r \t
** \\ \0 (one NUL byte) and \xHH stand for their byte, and \{N*unit} for
** N copies of unit (which may hold the other escapes; write '}' as \x7d).
** Spaces around '=' or '<' and at the end of a line belong to neither
** side (write \x20 to keep one); a name holding '=' or '<', or starting
** with '#' or '%', writes that character as an \xHH escape. A line
** holding a control character is refused, so a listing reads the same in
** every editor.
*/

const size_t LISTING_MAX_BYTES = (size_t)1 << 24;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Decodes the escape starting at raw[*i] (a backslash) other than the
** repeat form, and moves *i past it. */
bool decode_escape(const std::string &raw, size_t *i, std::string *out, std::string *why) {
  if (*i + 1 >= raw.size()) { *why = "ends in a lone backslash"; return false; }
  char c = raw[*i + 1];
  *i += 2;
  switch (c) {
    case 'n': *out += '\n'; return true;
    case 'r': *out += '\r'; return true;
    case 't': *out += '\t'; return true;
    case '\\': *out += '\\'; return true;
    case '0': *out += '\0'; return true;
    case 'x': {
      int hi = *i < raw.size() ? hex_digit(raw[*i]) : -1;
      int lo = *i + 1 < raw.size() ? hex_digit(raw[*i + 1]) : -1;
      if (hi < 0 || lo < 0) { *why = "has \\x without two hex digits"; return false; }
      *out += (char)(hi * 16 + lo);
      *i += 2;
      return true;
    }
  }
  *why = std::string("has an unknown escape \\") + c;
  return false;
}

/* Decodes \{N*unit} starting at raw[*i] and moves *i past the '}'. */
bool decode_repeat(const std::string &raw, size_t *i, std::string *out, std::string *why) {
  size_t at = *i + 2;
  size_t count = 0;
  size_t digits = 0;
  while (at < raw.size() && isdigit((unsigned char)raw[at]) && count <= LISTING_MAX_BYTES) {
    count = count * 10 + (size_t)(raw[at++] - '0');
    digits++;
  }
  if (digits == 0 || at >= raw.size() || raw[at] != '*') {
    *why = "has a repeat without a count and '*'";
    return false;
  }
  std::string unit;
  at++;
  while (at < raw.size() && raw[at] != '}') {
    if (raw[at] != '\\') { unit += raw[at++]; continue; }
    if (at + 1 < raw.size() && raw[at + 1] == '{') { *why = "nests a repeat"; return false; }
    if (!decode_escape(raw, &at, &unit, why)) return false;
  }
  if (at >= raw.size()) { *why = "has a repeat without its '}'"; return false; }
  if (unit.empty() || count == 0 || count > LISTING_MAX_BYTES / unit.size()) {
    *why = "has a repeat that is empty or too long";
    return false;
  }
  for (size_t n = 0; n < count; n++) *out += unit;
  *i = at + 1;
  return true;
}

bool decode_field(const std::string &raw, std::string *out, std::string *why) {
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] != '\\') { *out += raw[i++]; continue; }
    bool ok = i + 1 < raw.size() && raw[i + 1] == '{' ? decode_repeat(raw, &i, out, why)
                                                        : decode_escape(raw, &i, out, why);
    if (!ok) return false;
  }
  return true;
}

std::string trim_blanks(const std::string &s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

/* The content of "<path> [crlf] [nolf]" read below include_dir. */
bool read_included(const std::string &include_line, const char *include_dir, std::string *data,
                   std::string *why) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = include_line.find_first_not_of(' ', at)) != std::string::npos) {
    size_t end = include_line.find(' ', at);
    if (end == std::string::npos) end = include_line.size();
    words.push_back(include_line.substr(at, end - at));
    at = end;
  }
  if (words.empty()) { *why = "names no file to include"; return false; }
  if (!include_dir) { *why = "includes a file, but no include folder was given"; return false; }
  std::string path_why;
  if (!plain_relative(words[0], &path_why) || words[0].empty()) {
    *why = "includes \"" + words[0] + "\", which is not plain relative";
    return false;
  }
  fs::path path = fs::path(include_dir) / words[0];
  std::ifstream in(path, std::ios::binary);
  if (!in) { *why = "cannot read " + path.string(); return false; }
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  for (size_t w = 1; w < words.size(); w++) {
    if (words[w] == "nolf") {
      while (!data->empty() && data->back() == '\n') data->pop_back();
    } else if (words[w] == "crlf") {
      std::string crlf;
      for (char c : *data) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      *data = crlf;
    } else {
      *why = "has an unknown transform \"" + words[w] + "\"";
      return false;
    }
  }
  return true;
}

struct ListingState {
  bool keep_order = false;
  bool unsafe_names = false;
  bool seen_entry = false;
};

bool listing_directive(const std::string &line, ListingState *state, std::string *why) {
  if (state->seen_entry) { *why = "has a directive after the first entry"; return false; }
  if (line == "%keep-order") state->keep_order = true;
  else if (line == "%unsafe-names") state->unsafe_names = true;
  else { *why = "has an unknown directive " + line; return false; }
  return true;
}

/* One "<name> = <text>" or "<name> < <path>..." line as an entry. */
bool listing_entry(const std::string &line, const char *include_dir, const ListingState &state,
                   Entry *e, std::string *why) {
  size_t sep = line.find_first_of("=<");
  if (sep == std::string::npos) { *why = "has neither '=' nor '<'"; return false; }
  std::string raw_name = trim_blanks(line.substr(0, sep));
  std::string rest = trim_blanks(line.substr(sep + 1));
  if (raw_name.empty()) { *why = "has no name"; return false; }
  if (!decode_field(raw_name, &e->name, why)) return false;
  if (e->name.find('\0') != std::string::npos) { *why = "has a NUL byte in its name"; return false; }
  bool read = line[sep] == '=' ? decode_field(rest, &e->data, why)
                               : read_included(rest, include_dir, &e->data, why);
  if (!read) return false;
  std::string name_why;
  if (!state.unsafe_names && !plain_relative(e->name, &name_why)) {
    *why = "refusing name \"" + e->name + "\": it " + name_why;
    return false;
  }
  return true;
}

bool read_listing(const char *path, const char *include_dir, std::vector<Entry> *entries,
                  bool *keep_order) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fprintf(stderr, "payloadgen: cannot read %s\n", path);
    return false;
  }
  ListingState state;
  std::string line, why;
  int number = 0;
  while (std::getline(in, line)) {
    number++;
    bool ok = true;
    for (unsigned char c : line)
      if (c < 0x20 || c == 0x7f) { why = "holds a control character"; ok = false; break; }
    std::string text = ok ? trim_blanks(line) : "";
    if (ok && (text.empty() || text[0] == '#')) continue;
    if (ok && text[0] == '%') ok = listing_directive(text, &state, &why);
    else if (ok) {
      Entry e;
      state.seen_entry = true;
      ok = listing_entry(text, include_dir, state, &e, &why);
      for (size_t i = 0; ok && i < entries->size(); i++)
        if ((*entries)[i].name == e.name) { why = "repeats the name \"" + e.name + "\""; ok = false; }
      if (ok) {
        classify(e);
        if (!state.unsafe_names && ends(e.name, RELEASE_LOCATIONS) && !check_locations(e))
          return false;
        entries->push_back(std::move(e));
      }
    }
    if (!ok) {
      fprintf(stderr, "payloadgen: %s:%d: %s\n", path, number, why.c_str());
      return false;
    }
  }
  *keep_order = state.keep_order;
  return true;
}

int usage(void) {
  fprintf(stderr,
          "usage: payloadgen <tree> <output.cpp>\n"
          "       payloadgen --listing <listing.txt> <output.cpp> [<include folder>]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<Entry> entries;
  bool keep_order = false;
  if (argc >= 2 && strcmp(argv[1], "--listing") == 0) {
    if (argc != 4 && argc != 5) return usage();
    if (!read_listing(argv[2], argc == 5 ? argv[4] : nullptr, &entries, &keep_order)) return 1;
    if (!keep_order) std::sort(entries.begin(), entries.end(), sort_before);
    return write_table(argv[3], entries) ? 0 : 1;
  }
  /* A payload tree is always checked: the listing directives have no
  ** counterpart here. */
  if (argc >= 2 && argv[1][0] == '-' && argv[1][1] == '-') {
    fprintf(stderr, "payloadgen: %s applies to listings only; a payload tree is always checked\n",
            argv[1]);
    return usage();
  }
  if (argc != 3) return usage();
  if (!read_tree(argv[1], &entries)) return 1;
  std::sort(entries.begin(), entries.end(), sort_before);
  return write_table(argv[2], entries) ? 0 : 1;
}
