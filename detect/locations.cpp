/*
** Install locations: where each kind of file goes for the detected
** release, read from that release's locations.txt in the payload.
**
** The lookup does not parse lines: it takes the first occurrence of the
** key anywhere in the text, skips whitespace and expects a double quote;
** the value runs to the next double quote or the end of the text and is
** kept in location_value, cut at LOCATION_VALUE_SIZE - 1 characters.
** Every scan is bounded by the entry's size (the bytes carry no
** terminator).
*/
#include <string.h>

#include "core.h"
#include "detect.h"

static char location_value[LOCATION_VALUE_SIZE];

namespace {

const char locations_suffix[] = RELEASE_LOCATIONS;

/* The first entry named version_prefix + RELEASE_LOCATIONS. */
int find_locations_entry(void) {
  size_t n = (size_t)version_prefix_len;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    const char *name = payload_name[i];
    if (strncmp(name, version_prefix, n) == 0 && strcmp(name + n, locations_suffix) == 0)
      return i;
  }
  return -1;
}

/* Position of the first occurrence of key that leaves at least one byte
** after it, or size when there is none. */
size_t find_key(const char *data, size_t size, const char *key, size_t key_length) {
  if (size < key_length + 1) return size;
  for (size_t p = 0; p + key_length + 1 <= size; p++)
    if (memcmp(data + p, key, key_length) == 0) return p;
  return size;
}

bool is_location_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

const char *location_lookup(const char *key) {
  if (version_prefix_len <= 0 || version_prefix_len > VERSION_PREFIX_SIZE - 1) return nullptr;
  if (!key || !*key) return nullptr;
  int index = find_locations_entry();
  if (index < 0) return nullptr;
  const char *data = reinterpret_cast<const char *>(payload_data[index]);
  size_t size = payload_size[index];
  size_t key_length = strlen(key);
  size_t pos = find_key(data, size, key, key_length);
  if (pos == size) return nullptr;
  pos += key_length;
  while (pos < size && is_location_space(data[pos])) pos++;
  if (pos == size || data[pos] != '"') return nullptr;
  pos++;
  size_t n = 0;
  while (pos + n < size && data[pos + n] != '"' && n < LOCATION_VALUE_SIZE - 1) n++;
  memcpy(location_value, data + pos, n);
  location_value[n] = '\0';
  return location_value;
}
