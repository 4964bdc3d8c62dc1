/*
** The board list merge: installs the release's boards.txt into the IDE's
** board list folder. With no list there, the payload's list is written as
** it is; otherwise every line of the board family ("tolvex..." or
** "#tolvex...") is dropped, all other lines stay in order with their own
** line endings, and the payload's list follows them. A UTF-8 byte order
** mark at the start of the list stays there, and the first line's family
** prefix is tested after it.
**
** The new text always goes to a temporary file beside the list, which
** then replaces the list in one step: a failure or an interrupted run
** leaves the user's list whole, and a failed merge removes the temporary
** file again.
*/
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"
#include "detect.h"
#include "install_int.h"
#include "platform.h"

/* Same length as "boards.txt", so it fits wherever the list's path does. */

/* Length of the line at text (n bytes left), its terminator included:
** CR LF, a lone LF or CR, or nothing at the end of the text. */
static size_t line_length(const char *text, size_t n) {
  size_t i = 0;
  while (i < n && text[i] != '\r' && text[i] != '\n') i++;
  if (i == n) return n;
  if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') return i + 2;
  return i + 1;
}

static bool is_family_line(const char *line, size_t len) {
  if (len <= 5) return false;
  if (memcmp(line, "tolvex", 6) == 0) return true;
  if (len == 6) return false;
  return memcmp(line, "#tolvex", 7) == 0;
}

/* Length of the UTF-8 byte order mark that some Windows editors put at
** the start of a text, or 0. */
static size_t mark_length(const char *text, size_t n) {
  return n >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

/* Copies a leading byte order mark and the lines of old that are not the
** family's to out; their length. The family prefix of the first line is
** tested after the mark, which stays at the start whatever its line. */
static size_t keep_other_lines(const char *old, size_t n, char *out) {
  size_t kept = mark_length(old, n);
  memcpy(out, old, kept);
  for (size_t at = kept; at < n;) {
    size_t len = line_length(old + at, n - at);
    if (!is_family_line(old + at, len)) {
      memcpy(out + kept, old + at, len);
      kept += len;
    }
    at += len;
  }
  return kept;
}

/* When the kept text ends inside a line, ends that line the way the
** user's file ends its first line (CR LF or LF), so that the payload's
** first line is not glued to it; a byte order mark alone is no line.
** Returns the new length. */
static size_t end_last_line(const char *old, size_t n, char *out, size_t kept) {
  if (kept == mark_length(old, n) || out[kept - 1] == '\n' || out[kept - 1] == '\r')
    return kept;
  size_t first = line_length(old, n);
  if (first >= 2 && old[first - 2] == '\r' && old[first - 1] == '\n') out[kept++] = '\r';
  out[kept++] = '\n';
  return kept;
}

/* Writes text to the temporary file and moves it over the list: WRITE_OK,
** or the step that failed (a failed move counts as a failed open). An old
** temporary file, or a link of that name, is removed first and the file
** is created afresh, so the text never goes through a link to somewhere
** else; the move replaces a link standing for the list itself. The
** temporary file never stays behind. */
static WriteResult put_list(const char *temp, const char *path, const void *text, size_t n) {
  plat_remove_no_follow(temp);
  WriteResult written = write_new_file(temp, text, n);
  if (written == WRITE_OK) {
    if (plat_replace_file(temp, path) == 0) return WRITE_OK;
    written = WRITE_OPEN_FAILED;
  }
  plat_remove_no_follow(temp);
  return written;
}

/* No list yet: the payload's list, with the writer's messages. */
static int write_new_list(const char *arduino_dir, const char *folder, const char *path,
                          const char *temp, int index) {
  char dir[PATH_SIZE];
  compose_path(dir, arduino_dir, folder, "");
  if (ensure_dir_within(dir, arduino_dir) != 0) return -1;
  WriteResult written = put_list(temp, path, payload_data[index], payload_size[index]);
  if (written == WRITE_OK) return 0;
  set_write_error(written, folder, "boards.txt");
  return -1;
}

/* Reads the whole list into old (size bytes). */
static int read_list(const char *path, const char *folder, char *old, size_t size) {
  FILE *f = plat_open_read(path);
  if (!f) {
    set_error("Unable to read \"%sboards.txt\".", folder);
    return -1;
  }
  size_t got = fread(old, 1, size, f);
  fclose(f);
  if (got != size) {
    set_error("Error while reading \"%sboards.txt\".", folder);
    return -1;
  }
  return 0;
}

/* Writes the merged text in place of the list. */
static int write_merged_list(const char *folder, const char *path, const char *temp,
                             const char *text, size_t n) {
  switch (put_list(temp, path, text, n)) {
    case WRITE_OK: return 0;
    case WRITE_OPEN_FAILED: set_error("Unable to write \"%sboards.txt\".", folder); break;
    case WRITE_SHORT: set_error("Error while writing \"%sboards.txt\".", folder); break;
    case WRITE_FLUSH_FAILED: set_error("Error after writing \"%sboards.txt\".", folder); break;
    case WRITE_CLOSE_FAILED: set_error("Error closing file \"%sboards.txt\".", folder); break;
  }
  return -1;
}

/* Size of the existing list, or -1 (with the read message) when it cannot
** be merged: not a file (a folder opens for reading on some systems), no
** size, or too big for the 32-bit counts. */
static long long list_size(const char *path, const char *folder, int index) {
  long long size = -1;
  if (plat_path_kind(path) != PLAT_FILE || plat_file_size(path, &size) != 0 || size < 0 ||
      size > (long long)INT32_MAX - 2 - (long long)payload_size[index]) {
    set_error("Unable to read \"%sboards.txt\".", folder);
    return -1;
  }
  return size;
}

static int merge_into_list(const char *folder, const char *path, const char *temp,
                           int index) {
  long long size = list_size(path, folder, index);
  if (size < 0) return -1;
  size_t old_size = (size_t)size, payload = payload_size[index];
  char *old = (char *)malloc(old_size ? old_size : 1);
  if (!old) {
    set_error("Unable to allocate memory, %d bytes", (int)old_size);
    return -1;
  }
  size_t new_size = old_size + 2 + payload; /* room for one added line end */
  char *text = (char *)malloc(new_size);
  if (!text) {
    free(old);
    set_error("Unable to allocate memory, %d bytes", (int)new_size);
    return -1;
  }
  int result = read_list(path, folder, old, old_size);
  if (result == 0) {
    size_t n = keep_other_lines(old, old_size, text);
    n = end_last_line(old, old_size, text, n);
    memcpy(text + n, payload_data[index], payload);
    result = write_merged_list(folder, path, temp, text, n + payload);
  }
  free(text);
  free(old);
  return result;
}

int merge_boards_txt(const char *arduino_dir, int index) {
  if (index < 0 || index > PAYLOAD_COUNT - 1) {
    set_error("Unable to merge boards.txt: there is no payload entry %d.", index);
    return -1;
  }
  char folder[LOCATION_VALUE_SIZE], path[PATH_SIZE], temp[PATH_SIZE];
  if (copy_location("BOARDS_SUBDIR", folder) != 0) return -1;
  if (compose_confined(path, arduino_dir, folder, "boards.txt", "write") != 0) return -1;
  /* The temporary list beside it: the same folder, a name of its own. */
  if (compose_path(temp, arduino_dir, folder, BOARDS_TEMP_NAME) != 0) {
    set_error("Unable to write \"%sboards.txt\": " TOO_LONG_TEXT ".", folder, PATH_SIZE - 1);
    return -1;
  }
  int kind = plat_path_kind(path);
  if (kind == PLAT_ABSENT) return write_new_list(arduino_dir, folder, path, temp, index);
  return merge_into_list(folder, path, temp, index);
}
