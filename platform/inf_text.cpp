/*
** The INF reader of systems without the setup library (see inf_text.h
** for the rules). Lines are read one logical line at a time into a stack
** buffer of INF_LINE_SIZE bytes: comments dropped, continuations joined,
** quotes kept, so that rendering can still tell quoted text apart. CR and
** NUL bytes are dropped.
*/
#include <string.h>

#include "inf_text.h"

namespace {

enum LineKind { LINE_NONE, LINE_BLANK, LINE_HEADER, LINE_TEXT };

struct Line {
  char text[INF_LINE_SIZE];
  size_t len;
  size_t next;  /* offset just after the logical line */
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

bool same_ignoring_case(const char *a, size_t an, const char *b, size_t bn) {
  if (an != bn) return false;
  for (size_t i = 0; i < an; i++)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

/* Copies one physical line from pos, without its comment, onto the end
** of line->text; returns the offset after its '\n'. */
size_t copy_physical(const char *data, size_t size, size_t pos, Line *line) {
  bool quoted = false, comment = false;
  for (; pos < size && data[pos] != '\n'; pos++) {
    char c = data[pos];
    if (comment || c == '\r' || c == '\0') continue;  /* a NUL would cut the text short */
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      comment = true;
      continue;
    }
    if (line->len < INF_LINE_SIZE - 1) line->text[line->len++] = c;
  }
  return pos < size ? pos + 1 : size;
}

/* Reads the logical line at pos. LINE_NONE at the end of the bytes. */
LineKind read_line(const char *data, size_t size, size_t pos, Line *line) {
  line->len = 0;
  if (pos >= size) {
    line->text[0] = '\0';
    line->next = size;
    return LINE_NONE;
  }
  for (;;) {
    pos = copy_physical(data, size, pos, line);
    while (line->len > 0 && is_blank(line->text[line->len - 1])) line->len--;
    bool continued = line->len > 0 && line->text[line->len - 1] == '\\' && pos < size;
    if (!continued) break;
    line->len--;
  }
  line->text[line->len] = '\0';
  line->next = pos;
  size_t i = 0;
  while (i < line->len && is_blank(line->text[i])) i++;
  if (i == line->len) return LINE_BLANK;
  return line->text[i] == '[' ? LINE_HEADER : LINE_TEXT;
}

/* The name of a header line, between '[' and ']' without blanks. */
void header_name(const Line *line, const char **name, size_t *n) {
  const char *p = strchr(line->text, '[') + 1;
  const char *end = strchr(p, ']');
  if (!end) end = line->text + line->len;
  while (p < end && is_blank(*p)) p++;
  while (end > p && is_blank(end[-1])) end--;
  *name = p;
  *n = (size_t)(end - p);
}

bool header_is(const Line *line, const char *section) {
  const char *name;
  size_t n;
  header_name(line, &name, &n);
  return same_ignoring_case(name, n, section, strlen(section));
}

/* The first line of a matching section at or after pos, or -1; in_section
** tells whether pos already lies inside one. */
/* The offset after a physical line that can be passed over outside the
** section looked for: it cannot start a section (no '[' first) and cannot
** continue onto the next (no '\\' last); 0 when it must be read whole. */
size_t skip_plain_line(const char *data, size_t size, size_t pos) {
  const char *start = data + pos;
  const char *end = (const char *)memchr(start, '\n', size - pos);
  if (!end) end = data + size;
  const char *first = start;
  while (first < end && is_blank(*first)) first++;
  const char *last = end;
  while (last > first && is_blank(last[-1])) last--;
  if (first < end && *first == '[') return 0;
  if (last > first && last[-1] == '\\') return 0;
  return end < data + size ? (size_t)(end - data) + 1 : size;
}

long find_line(const char *data, size_t size, const char *section, size_t pos, bool in_section) {
  Line line;
  for (;;) {
    if (!in_section && pos < size) {
      size_t next = skip_plain_line(data, size, pos);
      if (next != 0) {
        pos = next;
        continue;
      }
    }
    LineKind kind = read_line(data, size, pos, &line);
    if (kind == LINE_NONE) return -1;
    if (kind == LINE_HEADER) in_section = header_is(&line, section);
    if (kind == LINE_TEXT && in_section) return (long)pos;
    pos = line.next;
  }
}

/* Where the text after the first '=' outside quotes begins (0 when none). */
size_t value_start(const char *text, size_t len) {
  bool quoted = false;
  for (size_t i = 0; i < len; i++) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '=' && !quoted) return i + 1;
  }
  return 0;
}

/* Bounded output that goes on counting once full. */
struct Out {
  char *buf;
  size_t cap, len;
};

void put(Out *out, char c) {
  if (out->len < out->cap) out->buf[out->len] = c;
  out->len++;
}

struct Source {
  const char *data;
  size_t size;
};

void render_fields(const Source *src, const char *text, size_t len, bool substitute, Out *out);

/* Appends the [Strings] text of key, or returns false when it has none. */
bool put_string(const Source *src, const char *key, size_t key_len, Out *out) {
  Line line;
  long at = find_line(src->data, src->size, "Strings", 0, false);
  while (at >= 0) {
    read_line(src->data, src->size, (size_t)at, &line);
    size_t start = value_start(line.text, line.len);
    if (start > 0) {
      Out name_out = {nullptr, 0, 0};
      char name[INF_LINE_SIZE];
      name_out.buf = name;
      name_out.cap = sizeof name;
      render_fields(src, line.text, start - 1, false, &name_out);
      if (name_out.len <= name_out.cap &&
          same_ignoring_case(name, name_out.len, key, key_len)) {
        render_fields(src, line.text + start, line.len - start, false, out);
        return true;
      }
    }
    at = inf_next_line(src->data, src->size, "Strings", at);
  }
  return false;
}

/* The folders the setup library gives its numbered keys (%10%, ...), as a
** system installed in C:\windows has them. */
bool put_folder_number(const char *key, size_t key_len, Out *out) {
  static const struct { const char *number, *folder; } folders[] = {
      {"10", "C:\\windows"},
      {"11", "C:\\windows\\system32"},
      {"12", "C:\\windows\\system32\\drivers"},
      {"17", "C:\\windows\\inf"},
  };
  for (const auto &f : folders) {
    if (key_len != strlen(f.number) || memcmp(key, f.number, key_len) != 0) continue;
    for (const char *c = f.folder; *c; c++) put(out, *c);
    return true;
  }
  return false;
}

/* Handles the '%' at text[i]; returns the index after what it used. */
size_t put_percent(const Source *src, const char *text, size_t len, size_t i, Out *out) {
  size_t close = i + 1;
  while (close < len && text[close] != '%') close++;
  if (close >= len) {
    put(out, '%');
    return i + 1;
  }
  if (close == i + 1) {
    put(out, '%');
    return close + 1;
  }
  if (!put_string(src, text + i + 1, close - i - 1, out) &&
      !put_folder_number(text + i + 1, close - i - 1, out))
    for (size_t k = i; k <= close; k++) put(out, text[k]);
  return close + 1;
}

/* Renders the fields of text: blanks around each dropped, quotes removed,
** joined by ','. */
void render_fields(const Source *src, const char *text, size_t len, bool substitute, Out *out) {
  size_t i = 0;
  for (bool first = true;; first = false) {
    if (!first) put(out, ',');
    while (i < len && is_blank(text[i])) i++;
    bool quoted = false;
    size_t keep = out->len;  /* trailing blanks outside quotes are cut back to this */
    for (; i < len; i++) {
      char c = text[i];
      if (c == ',' && !quoted) break;
      if (c == '"') {
        if (quoted && i + 1 < len && text[i + 1] == '"') {
          put(out, '"');
          i++;
        } else {
          quoted = !quoted;
        }
        keep = out->len;
        continue;
      }
      if (c == '%' && substitute) {
        i = put_percent(src, text, len, i, out) - 1;
        keep = out->len;
        continue;
      }
      put(out, c);
      if (quoted || !is_blank(c)) keep = out->len;
    }
    out->len = keep;
    if (i >= len) return;
    i++;  /* the ',' */
  }
}

}  // namespace

bool inf_signature_ok(const char *data, size_t size) {
  static const char *const signatures[] = {"$Windows NT$", "$Chicago$", "$Windows 95$"};
  Line line;
  for (long at = inf_first_line(data, size, "Version"); at >= 0;
       at = inf_next_line(data, size, "Version", at)) {
    read_line(data, size, (size_t)at, &line);
    size_t start = value_start(line.text, line.len);
    if (start == 0) continue;
    const char *key = line.text;
    size_t key_len = start - 1;
    while (key_len > 0 && is_blank(key[0])) key++, key_len--;
    while (key_len > 0 && is_blank(key[key_len - 1])) key_len--;
    if (!same_ignoring_case(key, key_len, "Signature", 9)) continue;
    char value[INF_LINE_SIZE];
    size_t needed;
    if (inf_line_text(data, size, at, value, sizeof value, &needed) != 0) continue;
    for (const char *s : signatures)
      if (same_ignoring_case(value, needed - 1, s, strlen(s))) return true;
  }
  return false;
}

long inf_first_line(const char *data, size_t size, const char *section) {
  return find_line(data, size, section, 0, false);
}

long inf_next_line(const char *data, size_t size, const char *section, long line) {
  if (line < 0 || (size_t)line >= size) return -1;
  Line current;
  read_line(data, size, (size_t)line, &current);
  return find_line(data, size, section, current.next, true);
}

int inf_line_text(const char *data, size_t size, long line, char *text, size_t text_size,
                  size_t *needed) {
  if (line < 0 || (size_t)line >= size) return -1;
  Line raw;
  if (read_line(data, size, (size_t)line, &raw) != LINE_TEXT) return -1;
  char rendered[INF_LINE_SIZE];
  Out out = {rendered, sizeof rendered, 0};
  Source src = {data, size};
  size_t start = value_start(raw.text, raw.len);
  render_fields(&src, raw.text + start, raw.len - start, true, &out);
  if (out.len > out.cap - 1) out.len = out.cap - 1;  /* cut like an over-long line */
  *needed = out.len + 1;
  if (out.len + 1 > text_size) return -1;
  memcpy(text, rendered, out.len);
  text[out.len] = '\0';
  return 0;
}

int inf_section_texts(const char *data, size_t size, const char *section, char *out,
                      size_t out_size) {
  size_t used = 0;
  int count = 0;
  for (long at = inf_first_line(data, size, section); at >= 0;
       at = inf_next_line(data, size, section, at)) {
    size_t needed;
    if (used >= out_size || inf_line_text(data, size, at, out + used, out_size - used, &needed) != 0)
      return -1;
    used += needed - 1;
    if (used + 1 >= out_size) return -1;
    out[used++] = '\n';
    out[used] = '\0';
    count++;
  }
  if (out_size > 0 && count == 0) out[0] = '\0';
  return count;
}
