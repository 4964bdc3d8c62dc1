/*
** Bounded copies and the name tests every subsystem applies to payload
** names and paths. Limits are met by cutting, never by failing.
*/
#include <string.h>

#include "core.h"
#include "platform.h"

void append_bounded(char *dst, int size, const char *src) {
  if (!dst || !src) return;
  int room = size - (int)strlen(dst) - 1;
  if (room <= 0) return;
  strncat(dst, src, (size_t)room);
}

char *copy_bounded(char *dst, size_t size, const char *src) {
  if (size == 0) return dst;
  while (size > 1 && *src) {
    *dst++ = *src++;
    size--;
  }
  *dst = '\0';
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
  return b[n] == '\0';
}

bool has_version_prefix(const char *name) {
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
  if (is_separator(path[n - 1])) n--;
  while (n > 0 && !is_separator(path[n - 1])) n--;
  path[n] = '\0';
}

bool dir_exists(const char *path) {
  if (!path || !*path) return false;
  return plat_dir_listable(path);
}
