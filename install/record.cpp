/*
** The record of the installs, and Remove, which gives the Arduino folder
** back as it was before the first install.
**
** The record is the folder RECORD_FOLDER at the top of the Arduino
** folder: a copy of the original of every file an install replaced or
** deleted (c1, c2, ...) and the list RECORD_LIST, one line a path:
**
**   Tolvexkit record 1
**   folder <path>/                         a folder an install created
**   file <before> <after> <copy> <path>    a file an install changed
**
** <before> and <after> are "absent" or "<size>:<cksum>" (POSIX cksum);
** <after> is "?" for the board list and the jar until the run that
** writes them has ended. <copy> is the copy's name, or "-" when there was
** no file before. A later install keeps the first originals and adds to
** the list. The list is written ahead of every change, so whatever an
** interrupted install left is in it.
**
** Remove works from the list's end back: a file holding what the install
** gave it gets its original back (by the temporary-file-and-rename commit,
** with the original's permissions) or is deleted when there was none; a
** file holding what it held before is left; any other file is the user's
** since, and stays, named. Folders the installs made go when empty; the
** record goes last, its list after its copies. Every step can run again,
** so a second Remove completes one that was interrupted.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"
#include "detect.h"
#include "install_int.h"
#include "platform.h"

namespace {

enum { RECORD_MAX = 4096, STATE_ABSENT = -1, STATE_UNKNOWN = -2 };

/* A file's bytes as the record knows them: size STATE_ABSENT for no file,
** STATE_UNKNOWN for "?". */
struct FileState {
  long long size;
  unsigned cksum;
};

struct RecordLine {
  bool folder;
  FileState before, after;
  int copy; /* c<copy> in the record folder; 0 for none */
  char path[PATH_SIZE];
};

RecordLine lines[RECORD_MAX];
int line_count;
char record_dir[PATH_SIZE]; /* the Arduino folder of the record held */
bool prepared;

const char RECORD_HEAD[] = "Tolvexkit record 1";

bool same_state(const FileState &a, const FileState &b) {
  return a.size == b.size && (a.size < 0 || a.cksum == b.cksum);
}

FileState state_of_bytes(const void *bytes, size_t n) {
  return {(long long)n, cksum_finish(cksum_update(0, bytes, n), n)};
}

/* ---- the list as text ----------------------------------------------- */

void format_state(char *out, size_t size, const FileState &s) {
  if (s.size == STATE_ABSENT) snprintf(out, size, "absent");
  else if (s.size == STATE_UNKNOWN) snprintf(out, size, "?");
  else snprintf(out, size, "%lld:%u", s.size, s.cksum);
}

bool parse_state(const char *text, FileState *s) {
  if (strcmp(text, "absent") == 0) {
    *s = {STATE_ABSENT, 0};
    return true;
  }
  if (strcmp(text, "?") == 0) {
    *s = {STATE_UNKNOWN, 0};
    return true;
  }
  long long size;
  unsigned ck;
  char end;
  if (sscanf(text, "%lld:%u%c", &size, &ck, &end) != 2 || size < 0) return false;
  *s = {size, ck};
  return true;
}

/* One line of the list; false when it is not one the record writes, or
** its path could lead out of the Arduino folder. */
bool parse_line(char *text, RecordLine *line) {
  memset(line, 0, sizeof *line);
  const char *path;
  if (strncmp(text, "folder ", 7) == 0) {
    line->folder = true;
    path = text + 7;
  } else if (strncmp(text, "file ", 5) == 0) {
    char before[32], after[32], copy[16];
    int used = 0;
    if (sscanf(text + 5, "%31s %31s %15s %n", before, after, copy, &used) != 3 || used == 0)
      return false;
    if (!parse_state(before, &line->before) || !parse_state(after, &line->after)) return false;
    if (line->before.size == STATE_UNKNOWN) return false;
    if (strcmp(copy, "-") == 0) line->copy = 0;
    else if (sscanf(copy, "c%d", &line->copy) != 1 || line->copy <= 0) return false;
    if ((line->copy != 0) != (line->before.size >= 0)) return false;
    path = text + 5 + used;
  } else {
    return false;
  }
  size_t n = strlen(path);
  if (n == 0 || n >= PATH_SIZE || !relative_path_ok(path)) return false;
  if (line->folder != (path[n - 1] == '/')) return false;
  if (strncmp(path, RECORD_FOLDER, strlen(RECORD_FOLDER)) == 0) return false;
  copy_bounded(line->path, PATH_SIZE, path);
  return true;
}

/* The list's text (malloc'ed, *n bytes). */
char *list_text(size_t *n) {
  size_t cap = sizeof RECORD_HEAD + 1 + (size_t)line_count * (PATH_SIZE + 80);
  char *text = (char *)malloc(cap);
  if (!text) return nullptr;
  size_t at = (size_t)snprintf(text, cap, "%s\n", RECORD_HEAD);
  for (int i = 0; i < line_count; i++) {
    const RecordLine &l = lines[i];
    if (l.folder) {
      at += (size_t)snprintf(text + at, cap - at, "folder %s\n", l.path);
      continue;
    }
    char before[32], after[32], copy[16];
    format_state(before, sizeof before, l.before);
    format_state(after, sizeof after, l.after);
    if (l.copy) snprintf(copy, sizeof copy, "c%d", l.copy);
    else snprintf(copy, sizeof copy, "-");
    at += (size_t)snprintf(text + at, cap - at, "file %s %s %s %s\n", before, after, copy, l.path);
  }
  *n = at;
  return text;
}

/* ---- files below the Arduino folder --------------------------------- */

/* Splits rel into its folder (ending with '/', or "") and file name. */
void split_rel(const char *rel, char *folder, const char **file) {
  const char *slash = strrchr(rel, '/');
  size_t n = slash ? (size_t)(slash + 1 - rel) : 0;
  memcpy(folder, rel, n);
  folder[n] = '\0';
  *file = rel + n;
}

/* Reads the file rel of base: 1 with its bytes (malloc'ed) and
** permissions, 0 when nothing is there, -1 when something other than a
** regular file is there or it cannot be read (message set). */
int read_rel(const char *base, const char *rel, char **bytes, size_t *n, PlatFileInfo *info) {
  char folder[PATH_SIZE], dir_path[PATH_SIZE];
  const char *file;
  split_rel(rel, folder, &file);
  if (compose_path(dir_path, base, folder, "") != 0) {
    set_error("Unable to read \"%s\": " TOO_LONG_TEXT ".", rel, PATH_SIZE - 1);
    return -1;
  }
  PlatDir dir;
  int opened = open_dir_within(dir_path, base, false, &dir);
  if (opened == 1) return 0;
  if (opened != 0) return -1;
  int kind = plat_entry_kind(&dir, file);
  int result = 0;
  if (kind != PLAT_ENTRY_ABSENT) {
    int read = plat_read_whole(&dir, file, install_confined, bytes, n, info, &kind);
    if (read == PLAT_OK) {
      result = 1;
    } else if (read == PLAT_ERR_LINK || read == PLAT_ERR_NOT_FILE) {
      set_kind_error("read", kind, folder, file);
      result = -1;
    } else {
      const char *why = system_reason();
      set_error("Unable to read \"%s\"%s", rel, why);
      result = -1;
    }
  }
  plat_dir_close(&dir);
  return result;
}

/* The state of the file rel of base; false when it cannot be read. */
bool state_of_file(const char *base, const char *rel, FileState *s) {
  char *bytes = nullptr;
  size_t n = 0;
  int found = read_rel(base, rel, &bytes, &n, nullptr);
  if (found < 0) return false;
  *s = found ? state_of_bytes(bytes, n) : FileState{STATE_ABSENT, 0};
  free(bytes);
  return true;
}

/* Commits bytes as the file rel of base (its folders made when missing),
** with like's permissions, flushed with its folder. */
int commit_rel(const char *base, const char *rel, const void *bytes, size_t n,
               const PlatFileInfo *like) {
  char folder[PATH_SIZE], dir_path[PATH_SIZE];
  const char *file;
  split_rel(rel, folder, &file);
  if (compose_confined(dir_path, base, folder, "", "write file") != 0) return -1;
  PlatDir dir;
  if (open_dir_within(dir_path, base, true, &dir) != 0) return -1;
  int step = commit_in(&dir, file, bytes, n, like, true, true);
  plat_dir_close(&dir);
  if (step == PLAT_OK) return 0;
  set_write_error(step, folder, file);
  return -1;
}

void copy_name(char *out, int copy) { snprintf(out, 16, "c%d", copy); }

/* ---- the list on the disk ------------------------------------------- */

/* 1 when base holds a record list, read into lines; 0 when it holds none;
** -1 when the list is damaged (message set). */
int load_list(const char *base) {
  line_count = 0;
  char *text = nullptr;
  size_t n = 0;
  int found = read_rel(base, RECORD_FOLDER RECORD_LIST, &text, &n, nullptr);
  if (found <= 0) return found;
  int result = 1;
  size_t head = strlen(RECORD_HEAD);
  if (n < head + 1 || memcmp(text, RECORD_HEAD, head) != 0 || text[head] != '\n' ||
      text[n - 1] != '\n')
    result = -1;
  for (size_t at = head + 1; result == 1 && at < n;) {
    char *end = (char *)memchr(text + at, '\n', n - at);
    *end = '\0';
    if (line_count >= RECORD_MAX || strlen(text + at) != (size_t)(end - text - at) ||
        !parse_line(text + at, &lines[line_count]))
      result = -1;
    line_count++;
    at = (size_t)(end - text) + 1;
  }
  free(text);
  if (result < 0) {
    line_count = 0;
    set_error("The record of the installation in \"%s" RECORD_FOLDER "\" is damaged: Remove "
              "cannot know what to give back.", base);
  }
  return result;
}

int save_list(const char *base) {
  size_t n = 0;
  char *text = list_text(&n);
  if (!text) {
    set_error("Unable to write file \"" RECORD_FOLDER RECORD_LIST "\": out of memory.");
    return -1;
  }
  int result = commit_rel(base, RECORD_FOLDER RECORD_LIST, text, n, nullptr);
  free(text);
  return result;
}

RecordLine *find_line(const char *path) {
  for (int i = 0; i < line_count; i++)
    if (strcmp(lines[i].path, path) == 0) return &lines[i];
  return nullptr;
}

RecordLine *add_line(void) {
  if (line_count >= RECORD_MAX) {
    set_error("Unable to record the installation: more than %d files and folders.", RECORD_MAX);
    return nullptr;
  }
  RecordLine *l = &lines[line_count++];
  memset(l, 0, sizeof *l);
  return l;
}

/* ---- before a run --------------------------------------------------- */

/* The folders of rel not there yet, listed in the order they are made. */
int note_new_folders(const char *base, const char *rel) {
  char folder[PATH_SIZE], path[PATH_SIZE];
  for (const char *slash = strchr(rel, '/'); slash; slash = strchr(slash + 1, '/')) {
    size_t n = (size_t)(slash + 1 - rel);
    memcpy(folder, rel, n);
    folder[n] = '\0';
    if (find_line(folder) || compose_path(path, base, folder, "") != 0) continue;
    if (plat_path_kind(path) != PLAT_ABSENT) continue;
    RecordLine *l = add_line();
    if (!l) return -1;
    l->folder = true;
    copy_bounded(l->path, PATH_SIZE, folder);
  }
  return 0;
}

int next_copy(void) {
  int most = 0;
  for (int i = 0; i < line_count; i++)
    if (lines[i].copy > most) most = lines[i].copy;
  return most + 1;
}

/* The first time a run changes rel: its original into the record (a copy
** with the original's permissions), or the fact that there was none. */
int note_file(const char *base, const char *rel, const FileState &after) {
  RecordLine *l = find_line(rel);
  if (l) {
    l->after = after;
    return 0;
  }
  if (note_new_folders(base, rel) != 0) return -1;
  char *bytes = nullptr;
  size_t n = 0;
  PlatFileInfo info = {0, 0, 0, 0};
  /* A link (run elevated) or a FIFO the check before the run has refused
  ** already; an original that cannot be read now would be lost to Remove
  ** if the run went on, so its reason stops the run. */
  int found = read_rel(base, rel, &bytes, &n, &info);
  if (found < 0) return -1;
  if (!(l = add_line())) {
    free(bytes);
    return -1;
  }
  copy_bounded(l->path, PATH_SIZE, rel);
  l->after = after;
  l->before = {STATE_ABSENT, 0};
  if (found == 0) return 0;
  l->before = state_of_bytes(bytes, n);
  l->copy = next_copy();
  char copy[16], copy_rel[PATH_SIZE];
  copy_name(copy, l->copy);
  compose_path(copy_rel, RECORD_FOLDER, copy, "");
  int written = commit_rel(base, copy_rel, bytes, n, &info);
  free(bytes);
  return written;
}

}  // namespace

int record_prepare(const char *arduino_dir) {
  prepared = false;
  if (load_list(arduino_dir) < 0) return -1;
  char rel[PATH_SIZE];
  bool jar_noted = false;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int change = entry_change(i, rel);
    FileState after = {STATE_UNKNOWN, 0};
    if (change == CHANGE_NONE || (change == CHANGE_JAR && jar_noted)) continue;
    jar_noted = jar_noted || change == CHANGE_JAR;
    if (change == CHANGE_WRITE) after = state_of_bytes(payload_data[i], payload_size[i]);
    if (change == CHANGE_DELETE) after = {STATE_ABSENT, 0};
    if (note_file(arduino_dir, rel, after) != 0) return -1;
  }
  if (save_list(arduino_dir) != 0) return -1;
  copy_bounded(record_dir, sizeof record_dir, arduino_dir);
  prepared = true;
  return 0;
}

int record_complete(void) {
  if (!prepared) return 0;
  prepared = false;
  bool changed = false;
  for (int i = 0; i < line_count; i++) {
    RecordLine &l = lines[i];
    if (l.folder || l.after.size != STATE_UNKNOWN) continue;
    FileState now;
    if (!state_of_file(record_dir, l.path, &now) || same_state(now, l.before)) continue;
    l.after = now;
    changed = true;
  }
  return changed ? save_list(record_dir) : 0;
}

/* ---- Remove ----------------------------------------------------------- */

char remove_kept[REMOVE_KEPT_SIZE];

namespace {

void note_kept(const char *path) {
  if (remove_kept[0]) append_bounded(remove_kept, REMOVE_KEPT_SIZE, ", ");
  append_bounded(remove_kept, REMOVE_KEPT_SIZE, path);
}

int remove_rel(const char *base, const char *rel) {
  char folder[PATH_SIZE];
  const char *file;
  split_rel(rel, folder, &file);
  return remove_file_within(base, folder, file);
}

/* An empty folder the installs made goes; one holding anything stays. */
int undo_folder(const char *base, const char *rel) {
  char path[PATH_SIZE], parent[PATH_SIZE], name[PATH_SIZE];
  copy_bounded(name, sizeof name, rel);
  name[strlen(name) - 1] = '\0';
  const char *file;
  split_rel(name, parent, &file);
  if (compose_path(path, base, parent, "") != 0) return -1;
  PlatDir dir;
  int opened = open_dir_within(path, base, false, &dir);
  if (opened == 1) return 0;
  if (opened != 0) return -1;
  int kind = plat_entry_kind(&dir, file);
  /* Its parent's entry reaches the disk with the flush before the record
  ** goes; a folder a power cut brings back is removed by the next Remove. */
  if (kind == PLAT_ENTRY_FOLDER && plat_remove_folder(&dir, file) != PLAT_OK) note_kept(rel);
  plat_dir_close(&dir);
  return 0;
}

/* Gives rel back what it held before the first install. */
int undo_file(const char *base, const RecordLine &l) {
  FileState now;
  if (!state_of_file(base, l.path, &now)) return -1;
  if (same_state(now, l.before)) return 0;
  if (l.after.size != STATE_UNKNOWN && !same_state(now, l.after)) {
    note_kept(l.path); /* the user's since */
    return 0;
  }
  if (l.before.size == STATE_ABSENT) return remove_rel(base, l.path);
  char copy[16], copy_rel[PATH_SIZE];
  copy_name(copy, l.copy);
  compose_path(copy_rel, RECORD_FOLDER, copy, "");
  char *bytes = nullptr;
  size_t n = 0;
  PlatFileInfo info = {0, 0, 0, 0};
  int found = read_rel(base, copy_rel, &bytes, &n, &info);
  if (found <= 0 || !same_state(state_of_bytes(bytes, n), l.before)) {
    free(bytes);
    if (found >= 0)
      set_error("The record of the installation in \"%s\" lacks the original of \"%s\".", base,
                l.path);
    return -1;
  }
  int result = commit_rel(base, l.path, bytes, n, info.valid ? &info : nullptr);
  free(bytes);
  return result;
}

/* The record itself: its copies, then its list, then its folder. A record
** folder without a list is a Remove that ended just before its last step. */
int remove_record(const char *base) {
  char copy[16];
  for (int i = 0; i < line_count; i++) {
    if (!lines[i].copy) continue;
    copy_name(copy, lines[i].copy);
    if (remove_file_within(base, RECORD_FOLDER, copy) != 0) return -1;
  }
  if (flush_written_folders() != 0) return -1;
  if (remove_file_within(base, RECORD_FOLDER, RECORD_LIST) != 0) return -1;
  char path[PATH_SIZE];
  compose_path(path, base, RECORD_FOLDER, "");
  remove_temp_in(path, base);
  if (flush_written_folders() != 0) return -1;
  PlatDir dir;
  if (plat_dir_open(&dir, base) != PLAT_OK) return -1;
  int removed = plat_remove_folder(&dir, "tolvexkit-restore");
  if (removed == PLAT_OK && install_flush) plat_dir_flush(&dir);
  plat_dir_close(&dir);
  if (removed == PLAT_OK) return 0;
  const char *why = system_reason();
  set_error("Unable to delete the folder \"" RECORD_FOLDER "\"%s", why);
  return -1;
}

/* Removes the temporary file a killed run left beside any recorded path. */
void remove_recorded_temps(const char *base) {
  char folder[PATH_SIZE], path[PATH_SIZE];
  const char *file;
  for (int i = 0; i < line_count; i++) {
    split_rel(lines[i].path, folder, &file);
    if (compose_path(path, base, folder, "") == 0) remove_temp_in(path, base);
  }
}

}  // namespace

int record_state(const char *arduino_dir) {
  char path[PATH_SIZE];
  if (compose_path(path, arduino_dir, RECORD_FOLDER, "") != 0) return RECORD_NONE;
  if (plat_path_kind(path) == PLAT_ABSENT)
    return boards_hold_family(arduino_dir) ? RECORD_MISSING : RECORD_NONE;
  int loaded = load_list(arduino_dir);
  line_count = 0;
  return loaded < 0 ? RECORD_DAMAGED : RECORD_PRESENT;
}

int remove_begin(const char *arduino_dir) {
  remove_kept[0] = '\0';
  install_cause = INSTALL_CAUSE_OTHER;
  install_confined = plat_is_admin() == 1;
  char path[PATH_SIZE];
  if (compose_path(path, arduino_dir, RECORD_FOLDER, "") != 0 ||
      plat_path_kind(path) != PLAT_FOLDER) {
    set_error("Tolvexkit is not installed in \"%s\": it holds no record of an installation.",
              arduino_dir);
    return -1;
  }
  if (take_folder_lock(arduino_dir) != 0) return -1;
  int loaded = load_list(arduino_dir);
  if (loaded < 0) {
    release_folder_lock();
    return -1;
  }
  copy_bounded(record_dir, sizeof record_dir, arduino_dir);
  remove_recorded_temps(arduino_dir);
  remove_leftover_temps(arduino_dir); /* a killed run's files that waited for its end */
  return line_count; /* 0: only the record's folder is left */
}

int remove_step(int step) {
  if (step < 0 || step >= line_count) return 0;
  const RecordLine &l = lines[line_count - 1 - step];
  return l.folder ? undo_folder(record_dir, l.path) : undo_file(record_dir, l);
}

int remove_finish(void) {
  int result = flush_written_folders();
  if (result == 0) result = remove_record(record_dir);
  line_count = 0;
  return result;
}

void remove_end(void) { release_folder_lock(); }

int remove_installation(const char *arduino_dir) {
  int steps = remove_begin(arduino_dir);
  if (steps < 0) return -1;
  int result = 0;
  for (int i = 0; i < steps && result == 0; i++) result = remove_step(i);
  if (result == 0) result = remove_finish();
  remove_end();
  return result;
}
