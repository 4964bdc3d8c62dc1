/*
** Bounded copies and the name tests every subsystem applies to payload
** names and paths. Limits are met by cutting, never by failing.
*/
#include <string.h>

#include "core.h"
#include "platform.h"

void drop_cut_character(char *text) {
  size_t n = strlen(text), start = n;
  while (start > 0 && n - start < 3 && ((unsigned char)text[start - 1] & 0xC0) == 0x80) start--;
  if (start == 0) return;
  unsigned char lead = (unsigned char)text[start - 1];
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Of a three-byte character cut after E4 BD, the scan stops behind E4 with two bytes counted
  // against a length of 3, so the text ends before E4; a complete character stays.
  if (lead >= 0xC0 && n - (start - 1) < length) text[start - 1] = '\0';
}

void append_bounded(char *dst, int size, const char *src) {
  if (!dst || !src) return;
  // Signed, so a dst already longer than size gives a negative room and is left alone instead of
  // wrapping to a huge count.
  int room = size - (int)strlen(dst) - 1;
  if (room <= 0) return;
  strncat(dst, src, (size_t)room);
  if (strlen(src) > (size_t)room) drop_cut_character(dst);
}

char *copy_bounded(char *dst, size_t size, const char *src) {
  if (size == 0) return dst;
  char *start = dst;
  while (size > 1 && *src) {
    *dst++ = *src++;
    size--;
  }
  *dst = '\0';
  // Source left over means the text was cut; the end returned must follow the trimming, because
  // concat_shared writes its second part there.
  if (*src) {
    drop_cut_character(start);
    dst = start + strlen(start);
  }
  return dst;
}

const char *skip_prefix(const char *text, const char *prefix) {
  size_t n = strlen(prefix);
  return strncmp(text, prefix, n) == 0 ? text + n : nullptr;
}

bool ends_with(const char *text, const char *suffix) {
  size_t t = strlen(text), s = strlen(suffix);
  return t >= s && memcmp(text + t - s, suffix, s) == 0;
}

static char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

bool equal_ignoring_case(const char *a, size_t n, const char *b) {
  for (size_t i = 0; i < n; i++)
    if (b[i] == '\0' || ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  // The loop has shown that b holds at least n characters, so b[n] is within it; a longer b is
  // unequal.
  return b[n] == '\0';
}

bool has_version_prefix(const char *name) {
  // With no release recorded, every name passes.
  if (version_prefix_len <= 0) return true;
  return strncmp(name, version_prefix, (size_t)version_prefix_len) == 0;
}

const char *concat_shared(const char *a, const char *b) {
  char *end = copy_bounded(concat_buffer, sizeof concat_buffer, a);
  copy_bounded(end, sizeof concat_buffer - (size_t)(end - concat_buffer), b);
  return concat_buffer;
}

static bool is_separator(char c) { return c == '/' || c == '\\'; }

void trim_to_parent(char *path) {
  size_t n = strlen(path);
  if (n == 0) return;
  // One trailing separator is stepped over first, so "a/b/" becomes "a/" rather than staying as it
  // is.
  if (is_separator(path[n - 1])) n--;
  while (n > 0 && !is_separator(path[n - 1])) n--;
  path[n] = '\0';
}

bool dir_exists(const char *path) {
  if (!path || !*path) return false;
  return plat_dir_listable(path);
}
