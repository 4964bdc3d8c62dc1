/*
** The INF reader of systems without the setup library (see inf_text.h
** for the rules). The bytes are decoded one character at a time and read
** one item at a time from the start of a line: a section header or a
** line, whose fields go to a sink as they end, so that neither the
** number of fields nor a line's length is bounded. Fields are kept in
** UTF-16 units, as the setup library counts them, and written out as
** UTF-8.
*/
#include <string.h>

#include "inf_text.h"

namespace {

enum : unsigned long {
  ERR_FILE_INVALID = 1006, ERR_EXPECTED_SECTION_NAME = 0xE0000000, ERR_BAD_SECTION_NAME_LINE = 0xE0000001,
  ERR_SECTION_NAME_TOO_LONG = 0xE0000002, ERR_WRONG_INF_STYLE = 0xE0000100
};

enum { SECTION_NAME_SIZE = 255, FIELD_TEXT_SIZE = 4097, END_OF_TEXT = -1, CONTROL_Z = 0x1A };

enum Encoding { ENC_ANSI, ENC_UTF8, ENC_UTF16 };

/* ---- characters ----------------------------------------------------- */

/* Windows-1252 from 0x80 to 0x9F; the five bytes it leaves out map to
** themselves, as the system's conversion does. */
const unsigned short cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct Reader {
  const InfText *inf;
  Encoding encoding;
  size_t pos;
};

Encoding encoding_of(const InfText *inf, size_t *start) {
  const unsigned char *b = (const unsigned char *)inf->data;
  /* a byte order mark in a file of odd size is two characters */
  if (inf->size >= 2 && inf->size % 2 == 0 && b[0] == 0xFF && b[1] == 0xFE)
    return *start = 2, ENC_UTF16;
  /* and three bytes of one alone are three characters */
  if (inf->size > 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return *start = 3, ENC_UTF8;
  *start = 0;
  return ENC_ANSI;
}

Reader reader_at(const InfText *inf, size_t pos) {
  size_t start;
  Reader r = {inf, encoding_of(inf, &start), pos};
  if (r.pos < start) r.pos = start;
  return r;
}

/* One UTF-8 character at b[0..n). An ill-formed sequence becomes one
** U+FFFD, as the system's conversion makes it: a lead byte with the
** continuation bytes that follow it, up to one that cannot follow it
** (taken too when it is a continuation byte in the wrong place). */
long decode_utf8(const unsigned char *b, size_t n, size_t *used) {
  *used = 1;
  if (b[0] < 0x80) return b[0];
  int extra = b[0] >= 0xF0 ? 3 : b[0] >= 0xE0 ? 2 : 1;
  if (b[0] < 0xC2 || b[0] > 0xF4) return 0xFFFD;
  /* the bytes the second one may be, so that no form is overlong,
  ** a surrogate or beyond U+10FFFF */
  unsigned char low = b[0] == 0xE0 ? 0xA0 : b[0] == 0xF0 ? 0x90 : 0x80;
  unsigned char high = b[0] == 0xED ? 0x9F : b[0] == 0xF4 ? 0x8F : 0xBF;
  long cp = b[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; i++) {
    if ((size_t)i >= n) return 0xFFFD;
    if (b[i] < 0x80 || b[i] > 0xBF) return 0xFFFD;
    if (i == 1 && (b[i] < low || b[i] > high)) return *used = 2, 0xFFFD;
    *used = (size_t)i + 1;
    cp = (cp << 6) | (b[i] & 0x3F);
  }
  return cp;
}

/* The character at r->pos (END_OF_TEXT at the end or at Ctrl-Z); *next
** gets the offset after it. UTF-16 gives units, surrogates one by one. */
long peek(const Reader *r, size_t *next) {
  const unsigned char *b = (const unsigned char *)r->inf->data;
  size_t size = r->inf->size, at = r->pos;
  long c;
  if (r->encoding == ENC_UTF16) {
    if (at + 1 >= size) return END_OF_TEXT;
    c = b[at] | (b[at + 1] << 8);
    *next = at + 2;
  } else if (at >= size) {
    return END_OF_TEXT;
  } else if (r->encoding == ENC_UTF8) {
    size_t used;
    c = decode_utf8(b + at, size - at, &used);
    *next = at + used;
  } else {
    c = b[at] >= 0x80 && b[at] < 0xA0 ? (long)cp1252_high[b[at] - 0x80] : (long)b[at];
    *next = at + 1;
  }
  return c == CONTROL_Z ? (long)END_OF_TEXT : c;
}

long current(const Reader *r) {
  size_t next;
  return peek(r, &next);
}

void advance(Reader *r) {
  size_t next;
  if (peek(r, &next) != END_OF_TEXT) r->pos = next;
}

bool is_blank(long c) {
  if (c == ' ' || (c >= 0x09 && c <= 0x0D && c != '\n')) return true;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/* Letters' case as the comparisons of names and keys ignore it: ASCII
** only ("%\u00C9%" does not find the key "\u00E9"). */
unsigned fold(unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

void skip_blanks(Reader *r) {
  while (is_blank(current(r))) advance(r);
}

void skip_past_line_end(Reader *r) {
  for (long c = current(r); c != END_OF_TEXT; c = current(r)) {
    advance(r);
    if (c == '\n') return;
  }
}

/* ---- fields ---------------------------------------------------------- */

/* A field being read: len units, of which the first kept stay when it
** ends (blanks outside quotes wait in the rest until text follows). */
struct Field {
  unsigned short u[INF_FIELD_SIZE];
  size_t len, kept;
};

void field_add(Field *f, long c, bool keep) {
  if (c == 0) c = ' ';  /* a NUL would cut the text short */
  if (c > 0xFFFF) {
    field_add(f, 0xD800 + ((c - 0x10000) >> 10), keep);
    field_add(f, 0xDC00 + ((c - 0x10000) & 0x3FF), keep);
    return;
  }
  if (f->len < INF_FIELD_SIZE) f->u[f->len++] = (unsigned short)c;
  if (keep) f->kept = f->len;
}

bool field_is(const Field *f, const char *ascii) {
  size_t n = strlen(ascii);
  if (f->kept != n) return false;
  for (size_t i = 0; i < n; i++)
    if (fold(f->u[i]) != fold((unsigned char)ascii[i])) return false;
  return true;
}

bool fields_equal(const Field *a, const unsigned short *u, size_t n) {
  if (a->kept != n) return false;
  for (size_t i = 0; i < n; i++)
    if (fold(a->u[i]) != fold(u[i])) return false;
  return true;
}

/* Receives the fields of a line as they end; is_key for its key. */
struct Sink {
  void (*field)(void *ctx, bool is_key, const Field *f);
  void *ctx;
};

void emit(const Sink *sink, bool is_key, Field *f) {
  f->len = f->kept;
  if (sink) sink->field(sink->ctx, is_key, f);
  f->len = f->kept = 0;
}

/* At a '\': true (r after the line end, or at the end) when the '\'
** continues the line: only blanks, more '\' or a comment follow it. When
** it does not, the '\' and the blanks after it are text of the field. */
bool continues(Reader *r, Field *f) {
  Reader ahead = *r;
  long c = current(&ahead);
  while (c == '\\' || is_blank(c)) advance(&ahead), c = current(&ahead);
  if (c == ';') {
    while (c != '\n' && c != END_OF_TEXT) advance(&ahead), c = current(&ahead);
  }
  if (c == '\n' || c == END_OF_TEXT) {
    advance(&ahead);
    *r = ahead;
    return true;
  }
  while (r->pos < ahead.pos) field_add(f, current(r), true), advance(r);
  return false;
}

/* Reads one line from its first character to after its end. */
void read_line(Reader *r, const Sink *sink) {
  Field f;
  f.len = f.kept = 0;
  bool key_possible = true, quoted = false;
  for (;;) {
    long c = current(r);
    if (c == END_OF_TEXT || c == '\n') {
      emit(sink, false, &f);
      advance(r);
      return;
    }
    if (quoted) {
      advance(r);
      if (c != '"') {
        field_add(&f, c, true);
      } else if (current(r) == '"') {
        field_add(&f, '"', true);
        advance(r);
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      f.kept = f.len;  /* blanks before a quote are text */
      advance(r);
    } else if ((c == '=' && key_possible) || c == ',') {
      emit(sink, c == '=', &f);
      key_possible = false;
      advance(r);
      skip_blanks(r);
    } else if (c == ';') {
      emit(sink, false, &f);
      skip_past_line_end(r);
      return;
    } else if (c == '\\') {
      if (continues(r, &f)) {
        f.len = f.kept;
        skip_blanks(r);
      }
    } else {
      field_add(&f, c, !is_blank(c));
      advance(r);
    }
  }
}

/* ---- items: section headers and lines -------------------------------- */

enum ItemKind { ITEM_END, ITEM_SECTION, ITEM_LINE, ITEM_ERROR };

struct Item {
  ItemKind kind;
  size_t start;  /* offset of a line's first character */
  unsigned long error;
  Field name;    /* a section's */
};

ItemKind read_header(Reader *r, Item *item) {
  item->name.len = item->name.kept = 0;
  advance(r);  /* the '[' */
  for (long c = current(r); c != ']'; c = current(r)) {
    if (c == '\n' || c == END_OF_TEXT) return item->error = ERR_BAD_SECTION_NAME_LINE, ITEM_ERROR;
    field_add(&item->name, c, true);
    advance(r);
  }
  if (item->name.len > SECTION_NAME_SIZE) return item->error = ERR_SECTION_NAME_TOO_LONG, ITEM_ERROR;
  skip_past_line_end(r);
  return ITEM_SECTION;
}

/* Where a scan of the items stands: whether a section has begun, and
** whether text came before the first one (the setup library passes over
** it one character at a time, so a '[' or ';' in it still counts). */
struct Scan {
  bool in_a_section, stray;
};

/* The offset after the line at r when it can be passed over byte by
** byte, 0 when it must be read: in an 8-bit file, a line that cannot be
** a header (no '[', or a character beyond ASCII that could be a blank,
** first) and cannot go on past its LF: no Ctrl-Z, and no '\' that only
** blanks follow (or, to be safe, anything beyond ASCII, or a comment
** anywhere in a line with a '\'). */
size_t plain_line_end(const Reader *r) {
  if (r->encoding == ENC_UTF16) return 0;
  const char *data = r->inf->data, *p = data + r->pos, *end = data + r->inf->size;
  if (*p == '[' || (unsigned char)*p >= 0x80) return 0;
  const char *line = p;
  p = (const char *)memchr(line, '\n', (size_t)(end - line));
  if (!p) p = end;
  size_t n = (size_t)(p - line);
  if (memchr(line, CONTROL_Z, n)) return 0;
  const char *backslash = p;
  while (backslash > line && backslash[-1] != '\\') backslash--;
  if (backslash > line) {
    backslash--;
    if (memchr(line, ';', n)) return 0;
    bool text_after = false;
    for (const char *q = backslash + 1; q < p; q++) {
      if ((unsigned char)*q >= 0x80) return 0;
      if (!is_blank(*q)) text_after = true;
    }
    if (!text_after) return 0;
  }
  return (size_t)(p - data) + (p < end ? 1 : 0);
}

/* Reads the next item from r, which is at the start of a line. Lines
** inside a section are passed over unless want_lines. */
ItemKind read_item(Reader *r, Scan *scan, bool want_lines, const Sink *sink, Item *item) {
  for (;;) {
    long c = current(r);
    if (c == END_OF_TEXT) return item->kind = ITEM_END;
    bool starts_text = c != '\n' && !is_blank(c);
    size_t skip = starts_text && !want_lines && scan->in_a_section ? plain_line_end(r) : 0;
    if (skip != 0) {
      r->pos = skip;
    } else if (c == ';') {
      skip_past_line_end(r);
    } else if (c == '[') {
      item->kind = read_header(r, item);
      if (item->kind == ITEM_SECTION) scan->in_a_section = true;
      return item->kind;
    } else if (c == '\n' || is_blank(c)) {
      advance(r);
    } else if (!scan->in_a_section) {
      scan->stray = true;
      advance(r);
    } else {
      item->start = r->pos;
      read_line(r, sink);
      if (want_lines) return item->kind = ITEM_LINE;
    }
  }
}

bool name_is(const Field *name, const char *section) {
  unsigned short u[SECTION_NAME_SIZE + 1];
  size_t n = 0, used;
  const unsigned char *s = (const unsigned char *)section;
  for (size_t len = strlen(section); len > 0 && n <= SECTION_NAME_SIZE; s += used, len -= used) {
    long c = decode_utf8(s, len, &used);
    if (c > 0xFFFF) return false;  /* no such section name is looked up */
    u[n++] = (unsigned short)c;
  }
  return fields_equal(name, u, n);
}

/* The first line of a matching section at or after pos, or -1; in_section
** tells whether pos already lies inside one. */
long find_line(const InfText *inf, const char *section, size_t pos, bool in_section) {
  Reader r = reader_at(inf, pos);
  Scan scan = {in_section, false};
  Item item;
  for (;;) {
    switch (read_item(&r, &scan, in_section, nullptr, &item)) {
      case ITEM_SECTION: in_section = name_is(&item.name, section); break;
      case ITEM_LINE: if (in_section) return (long)item.start; break;
      default: return -1;
    }
  }
}

/* The key of a line and its first field after the key. A line of one
** field without a key has that field as its key too; a line of more
** fields without one has no key. */
struct Keyed {
  Field key, value;
  bool has_key;
  int fields;
};

void keep_key_and_value(void *ctx, bool is_key, const Field *f) {
  Keyed *k = (Keyed *)ctx;
  if (is_key) {
    k->key = *f;
    k->has_key = true;
    return;
  }
  if (k->fields++ == 0) k->value = *f;
}

void read_keyed(const InfText *inf, long line, Keyed *k) {
  k->has_key = false;
  k->fields = 0;
  k->value.len = k->value.kept = 0;
  Reader r = reader_at(inf, (size_t)line);
  Sink sink = {keep_key_and_value, k};
  read_line(&r, &sink);
  if (!k->has_key && k->fields == 1) k->key = k->value, k->has_key = true;
}

/* ---- rendering -------------------------------------------------------- */

/* Bounded UTF-8 output that goes on counting once full; a high surrogate
** waits for its low one. A field takes at most left units. */
struct Out {
  char *buf;
  size_t cap, len;
  unsigned high;
  size_t left;
};

void put_byte(Out *out, unsigned char c) {
  if (out->len < out->cap) out->buf[out->len] = (char)c;
  out->len++;
}

void put_code_point(Out *out, unsigned long c) {
  if (c < 0x80) return put_byte(out, (unsigned char)c);
  if (c < 0x800) {
    put_byte(out, (unsigned char)(0xC0 | (c >> 6)));
  } else {
    if (c < 0x10000) {
      put_byte(out, (unsigned char)(0xE0 | (c >> 12)));
    } else {
      put_byte(out, (unsigned char)(0xF0 | (c >> 18)));
      put_byte(out, (unsigned char)(0x80 | ((c >> 12) & 0x3F)));
    }
    put_byte(out, (unsigned char)(0x80 | ((c >> 6) & 0x3F)));
  }
  put_byte(out, (unsigned char)(0x80 | (c & 0x3F)));
}

/* A lone surrogate becomes U+FFFD, as the system's conversion makes it. */
void flush_surrogate(Out *out) {
  if (out->high) put_code_point(out, 0xFFFD);
  out->high = 0;
}

void put_unit(Out *out, unsigned u) {
  if (out->left == 0) return;
  out->left--;
  if (out->high && u >= 0xDC00 && u < 0xE000) {
    put_code_point(out, 0x10000 + ((out->high - 0xD800) << 10) + (u - 0xDC00));
    out->high = 0;
    return;
  }
  flush_surrogate(out);
  if (u >= 0xD800 && u < 0xDC00) out->high = u;
  else if (u >= 0xDC00 && u < 0xE000) put_code_point(out, 0xFFFD);
  else put_code_point(out, u);
}

void put_ascii(Out *out, const char *s) {
  flush_surrogate(out);
  for (; *s; s++) put_byte(out, (unsigned char)*s);
}

/* Appends the value of key from [Strings]; false when it has none. */
bool put_string(const InfText *inf, const unsigned short *key, size_t n, Out *out) {
  Keyed k;
  for (long at = inf_first_line(inf, "Strings"); at >= 0; at = inf_next_line(inf, "Strings", at)) {
    read_keyed(inf, at, &k);
    if (!k.has_key || !fields_equal(&k.key, key, n)) continue;
    for (size_t i = 0; i < k.value.kept; i++) put_unit(out, k.value.u[i]);
    return true;
  }
  return false;
}

void put_folder(const char *folder, bool cut_backslash, Out *out) {
  flush_surrogate(out);
  size_t len = strlen(folder);
  if (cut_backslash && len > 0 && folder[len - 1] == '\\') len--;
  for (size_t i = 0; i < len; i++) {
    bool starts_character = ((unsigned char)folder[i] & 0xC0) != 0x80;
    if (starts_character && out->left == 0) return;
    if (starts_character) out->left--;
    put_byte(out, (unsigned char)folder[i]);
  }
}

/* The folders of the numbered keys on a system installed in C:\windows. */
const struct {
  long number;
  const char *folder;
} dirids[] = {
    {10, "C:\\windows"},
    {11, "C:\\windows\\system32"},
    {12, "C:\\windows\\system32\\drivers"},
    {17, "C:\\windows\\inf"},
    {18, "C:\\windows\\help"},
    {20, "C:\\windows\\fonts"},
    {21, "C:\\windows\\system32\\viewers"},
    {23, "C:\\windows\\system32\\spool\\drivers\\color"},
    {24, "C:\\"},
    {25, "C:\\windows"},
    {30, "C:\\"},
    {50, "C:\\windows\\system"},
    {51, "C:\\windows\\system32\\spool"},
    {52, "C:\\windows\\system32\\spool\\drivers"},
    {54, "C:\\"},
    {55, "C:\\windows\\system32\\spool\\prtprocs\\x64"},
};

/* The number a key names: decimal, blanks and one sign before it. */
bool key_number(const unsigned short *key, size_t n, long *number) {
  size_t i = 0;
  while (i < n && is_blank(key[i])) i++;
  bool negative = i < n && key[i] == '-';
  if (i < n && (key[i] == '-' || key[i] == '+')) i++;
  if (i == n) return false;
  long long value = 0;
  for (; i < n; i++) {
    if (key[i] < '0' || key[i] > '9') return false;
    if (value <= 0x80000000LL) value = value * 10 + (key[i] - '0');
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;  /* clamped, as the system's strtol does */
  if (value < -0x80000000LL) value = -0x80000000LL;
  *number = (long)value;
  return true;
}

bool put_folder_number(const InfText *inf, const unsigned short *key, size_t n, bool cut_backslash,
                       Out *out) {
  long number;
  if (!key_number(key, n, &number)) return false;
  if (number == -1 || number == 0 || number == 0xFFFF) return true;  /* no folder */
  if (number >= 0x8000) return false;  /* folders a setup program defines */
  if (number == 1) return put_folder(inf->folder ? inf->folder : "", cut_backslash, out), true;
  for (const auto &d : dirids)
    if (d.number == number) return put_folder(d.folder, cut_backslash, out), true;
  put_folder("C:\\windows\\system32\\unknown", cut_backslash, out);
  return true;
}

/* Writes a field with its %key% replaced, cut to the FIELD_TEXT_SIZE
** units that the setup library gives at most. */
void put_substituted(const InfText *inf, const Field *f, Out *out) {
  const unsigned short *u = f->u;
  size_t n = f->kept;
  out->left = FIELD_TEXT_SIZE;
  for (size_t i = 0; i < n; i++) {
    if (u[i] != '%') {
      put_unit(out, u[i]);
      continue;
    }
    size_t close = i + 1;
    while (close < n && u[close] != '%') close++;
    if (close == n) {
      put_unit(out, '%');
      continue;
    }
    const unsigned short *key = u + i + 1;
    size_t key_len = close - i - 1;
    /* A '\' after a numbered folder takes the place of one ending it. */
    bool cut = close + 1 < n && u[close + 1] == '\\';
    if (key_len == 0) {
      put_unit(out, '%');
    } else if (!put_string(inf, key, key_len, out) &&
               !put_folder_number(inf, key, key_len, cut, out)) {
      for (size_t k = i; k <= close; k++) put_unit(out, u[k]);
    }
    i = close;
  }
}

struct Rendering {
  const InfText *inf;
  Out *out;
  int fields;
};

void render_field(void *ctx, bool is_key, const Field *f) {
  Rendering *r = (Rendering *)ctx;
  if (is_key) return;
  if (r->fields++ > 0) put_ascii(r->out, ",");
  put_substituted(r->inf, f, r->out);
  r->out->left = (size_t)-1;
}

}  // namespace

unsigned long inf_open_error(const InfText *inf) {
  if (inf->size == 0) return ERR_FILE_INVALID;  /* an empty file cannot be mapped */
  Reader r = reader_at(inf, 0);
  Scan scan = {false, false};
  Item item;
  bool strings = false;
  for (;;) {
    ItemKind kind = read_item(&r, &scan, false, nullptr, &item);
    if (kind == ITEM_END) break;
    if (kind == ITEM_ERROR) return item.error;
    if (kind == ITEM_SECTION && name_is(&item.name, "Strings")) strings = true;
  }
  /* Text before the first section is an error only in a file without
  ** [Strings]. */
  if (scan.stray && !strings) return ERR_EXPECTED_SECTION_NAME;
  static const char *const signatures[] = {"$Windows NT$", "$Chicago$", "$Windows 95$"};
  Keyed k;
  for (long at = inf_first_line(inf, "Version"); at >= 0; at = inf_next_line(inf, "Version", at)) {
    read_keyed(inf, at, &k);
    if (!k.has_key || !field_is(&k.key, "Signature")) continue;
    for (const char *s : signatures)
      if (k.fields > 0 && field_is(&k.value, s)) return 0;
    return ERR_WRONG_INF_STYLE;
  }
  return ERR_WRONG_INF_STYLE;
}

long inf_first_line(const InfText *inf, const char *section) {
  return find_line(inf, section, 0, false);
}

long inf_next_line(const InfText *inf, const char *section, long line) {
  if (line < 0 || (size_t)line >= inf->size) return -1;
  Reader r = reader_at(inf, (size_t)line);
  read_line(&r, nullptr);
  return find_line(inf, section, r.pos, true);
}

namespace {

/* Renders the line at offset line into buf (cap bytes, 0 to only count);
** returns the length of its text. */
size_t render_line(const InfText *inf, long line, char *buf, size_t cap) {
  Out out = {buf, cap, 0, 0, (size_t)-1};
  Rendering rendering = {inf, &out, 0};
  Sink sink = {render_field, &rendering};
  Reader r = reader_at(inf, (size_t)line);
  read_line(&r, &sink);
  flush_surrogate(&out);
  return out.len;
}

}  // namespace

int inf_line_text(const InfText *inf, long line, char *text, size_t text_size, size_t *needed) {
  if (line < 0 || (size_t)line >= inf->size) return -1;
  size_t len = render_line(inf, line, nullptr, 0);
  *needed = len + 1;
  if (len + 1 > text_size) return -1;
  render_line(inf, line, text, text_size);
  text[len] = '\0';
  return 0;
}

int inf_section_texts(const InfText *inf, const char *section, char *out, size_t out_size) {
  size_t used = 0;
  int count = 0;
  if (out_size > 0) out[0] = '\0';
  for (long at = inf_first_line(inf, section); at >= 0; at = inf_next_line(inf, section, at)) {
    size_t needed;
    if (used >= out_size || inf_line_text(inf, at, out + used, out_size - used, &needed) != 0)
      return -1;
    used += needed - 1;
    if (used + 1 >= out_size) return -1;
    out[used++] = '\n';
    out[used] = '\0';
    count++;
  }
  return count;
}
