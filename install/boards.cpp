/*
** The board list merge: installs the release's boards.txt into the IDE's
** board list folder. With no list there, the payload's list is written as
** it is; otherwise every line of the board family ("tolvex..." or
** "#tolvex...") is dropped, all other lines stay in order with their own
** line endings, and the payload's list follows them. A UTF-8 byte order
** mark at the start of the list stays there, and the first line's family
** prefix is tested after it. The payload's own other lines (its comments,
** blank and menu lines) that an earlier merge appended at the end are
** dropped before the payload's list follows again, so a second run
** leaves the list byte for byte as one run does.
**
** The new text always goes to a temporary file beside the list, flushed,
** which then replaces the list in one step, the folder flushed after: a
** failure, an interrupted run or a power cut leaves the user's list whole,
** and a failed merge removes the temporary file again. The list is read
** without blocking and only when it is a regular file.
*/
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"
#include "detect.h"
#include "install_int.h"
#include "platform.h"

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

/* Drops from the end of the kept text (n bytes after a mark of mark
** bytes) the payload's lines that are not the family's, when it ends with
** all of them in order: what an earlier merge appended. The new length. */
static size_t drop_earlier_payload(char *kept, size_t n, size_t mark, int index) {
  size_t size = payload_size[index];
  char *tail = (char *)malloc(size > 0 ? size : 1);
  if (!tail) return n;
  size_t t = keep_other_lines((const char *)payload_data[index], size, tail);
  size_t tail_mark = mark_length(tail, t);
  size_t tail_len = t - tail_mark;
  if (tail_len > 0 && n - mark >= tail_len &&
      memcmp(kept + n - tail_len, tail + tail_mark, tail_len) == 0)
    n -= tail_len;
  free(tail);
  return n;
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

/* No list yet: the payload's list, with the writer's messages. */
static int write_new_list(PlatDir *dir, const char *folder, int index) {
  int step = commit_in(dir, "boards.txt", payload_data[index], payload_size[index], nullptr,
                       true, true); /* never an empty list after a power cut */
  if (step == PLAT_OK) return 0;
  set_write_error(step, folder, "boards.txt");
  return -1;
}

/* Writes the merged text in place of the list, with the old list's
** permissions and owner. */
static int write_merged_list(PlatDir *dir, const char *folder, const char *text, size_t n,
                             const PlatFileInfo *like) {
  int step = commit_in(dir, "boards.txt", text, n, like, true, true);
  if (step == PLAT_OK) return 0;
  const char *why = system_reason();
  switch (step) {
    case PLAT_STEP_WRITE: set_error("Error while writing \"%sboards.txt\"%s", folder, why); break;
    case PLAT_STEP_FLUSH: set_error("Error after writing \"%sboards.txt\"%s", folder, why); break;
    case PLAT_STEP_CLOSE: set_error("Error closing file \"%sboards.txt\"%s", folder, why); break;
    default: set_error("Unable to write \"%sboards.txt\"%s", folder, why); break;
  }
  return -1;
}

/* Reads the whole list (without blocking, never a FIFO or device); its
** bytes in *old, the caller frees them. */
static int read_list(PlatDir *dir, const char *folder, char **old, size_t *size,
                     PlatFileInfo *info) {
  int kind = PLAT_ENTRY_ABSENT;
  int read = plat_read_whole(dir, "boards.txt", install_confined, old, size, info, &kind);
  if (read == PLAT_OK) return 0;
  if (read == PLAT_ERR_LINK || (read == PLAT_ERR_NOT_FILE && kind != PLAT_ENTRY_FOLDER)) {
    set_kind_error("read", kind, folder, "boards.txt");
    return -1;
  }
  if (read == PLAT_ERR_NOT_FILE) {
    set_error("Unable to read \"%sboards.txt\".", folder);
    return -1;
  }
  const char *why = system_reason();
  set_error("Unable to read \"%sboards.txt\"%s", folder, why);
  return -1;
}

static int merge_into_list(PlatDir *dir, const char *folder, int index) {
  char *old = nullptr;
  size_t old_size = 0, payload = payload_size[index];
  PlatFileInfo info = {0, 0, 0, 0};
  if (read_list(dir, folder, &old, &old_size, &info) != 0) return -1;
  if (old_size > (size_t)INT32_MAX - 2 - payload) {
    free(old);
    set_error("Unable to read \"%sboards.txt\".", folder);
    return -1;
  }
  size_t new_size = old_size + 2 + payload; /* room for one added line end */
  char *text = (char *)malloc(new_size);
  if (!text) {
    free(old);
    set_error("Unable to allocate memory, %d bytes", (int)new_size);
    return -1;
  }
  size_t n = keep_other_lines(old, old_size, text);
  n = drop_earlier_payload(text, n, mark_length(old, old_size), index);
  n = end_last_line(old, old_size, text, n);
  memcpy(text + n, payload_data[index], payload);
  int result = write_merged_list(dir, folder, text, n + payload, &info);
  free(text);
  free(old);
  return result;
}

int merge_boards_txt(const char *arduino_dir, int index) {
  if (index < 0 || index > PAYLOAD_COUNT - 1) {
    set_error("Unable to merge boards.txt: there is no payload entry %d.", index);
    return -1;
  }
  char folder[LOCATION_VALUE_SIZE], path[PATH_SIZE], dir_path[PATH_SIZE];
  if (copy_location("BOARDS_SUBDIR", folder) != 0) return -1;
  if (compose_confined(path, arduino_dir, folder, "boards.txt", "write") != 0) return -1;
  /* The temporary list beside it: the same folder, a name of its own. */
  if (compose_path(dir_path, arduino_dir, folder, TEMP_NAME) != 0) {
    set_error("Unable to write \"%sboards.txt\": " TOO_LONG_TEXT ".", folder, PATH_SIZE - 1);
    install_cause = INSTALL_CAUSE_TOO_LONG;
    return -1;
  }
  compose_path(dir_path, arduino_dir, folder, "");
  PlatDir dir;
  if (open_dir_within(dir_path, arduino_dir, true, &dir) != 0) return -1;
  int kind = plat_entry_kind(&dir, "boards.txt");
  int result = kind == PLAT_ENTRY_ABSENT ? write_new_list(&dir, folder, index)
                                         : merge_into_list(&dir, folder, index);
  plat_dir_close(&dir);
  return result;
}

bool boards_hold_family(const char *arduino_dir) {
  char folder[LOCATION_VALUE_SIZE], path[PATH_SIZE];
  if (!location_lookup("BOARDS_SUBDIR")) return false;
  copy_bounded(folder, sizeof folder, location_lookup("BOARDS_SUBDIR"));
  if (compose_path(path, arduino_dir, folder, "") != 0) return false;
  PlatDir dir;
  if (open_dir_within(path, arduino_dir, false, &dir) != 0) return false;
  char *text = nullptr;
  size_t n = 0;
  bool found = false;
  if (plat_entry_kind(&dir, "boards.txt") == PLAT_ENTRY_FILE &&
      plat_read_whole(&dir, "boards.txt", install_confined, &text, &n, nullptr, nullptr) == PLAT_OK) {
    for (size_t at = mark_length(text, n); at < n && !found;) {
      size_t len = line_length(text + at, n - at);
      found = is_family_line(text + at, len);
      at += len;
    }
    free(text);
  }
  plat_dir_close(&dir);
  return found;
}
