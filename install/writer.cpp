/*
** The confined file writer: writes one payload entry below a base folder,
** creating missing folders one level at a time and only inside the base.
** The base itself is never created.
**
** Confinement is textual (the path must begin with the base's characters)
** and, because text alone would let "..", a drive letter or a '\' step
** outside, the part below the base must also be a plain relative path
** (relative_path_ok, the payload's own rule from payload_names.h). Both
** tests run before anything is created or written. The folders are then
** entered one at a time from the open base; run elevated, none of them
** may be a link (install_confined).
**
** A file is never opened for writing where it goes: its bytes go to a
** temporary file beside it, created afresh, and renamed over whatever
** stands there, so a link or a hard link there is replaced, never written
** through, and an interrupted write leaves the old file. Within a run
** the temporary file waits for the end of the run, which flushes every
** disk once, renames them all and flushes again (pending.cpp); outside a
** run (the driver's files) it is flushed and renamed at once. A file that
** already holds the entry's bytes is left as it is.
**
** Within a run the chosen folder is held open (hold_base): every folder
** below it is entered from that one opening, so a swap of the folder's
** name, or of a folder above it, never leads a write anywhere else.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"
#include "install_int.h"
#include "platform.h"

bool install_confined;
bool install_flush = true;
int install_cause;

/* ---- the held folder ------------------------------------------------ */

static PlatDir held = {-1, "", nullptr};
static char held_base[PATH_SIZE];
static bool holding;

int hold_base(const char *base) {
  release_base();
  if (plat_dir_hold(&held, base) != PLAT_OK) return -1;
  copy_bounded(held_base, sizeof held_base, base);
  holding = true;
  return 0;
}

void release_base(void) {
  if (holding) plat_dir_close(&held);
  holding = false;
}

/* The base folder: a copy of the held opening during a run on it, else
** opened by its path. */
static int open_base(const char *base, PlatDir *dir) {
  if (holding && strcmp(base, held_base) == 0) return plat_dir_copy(dir, &held);
  return plat_dir_open(dir, base);
}

int compose_path(char *path, const char *a, const char *b, const char *c) {
  int n = snprintf(path, PATH_SIZE, "%s%s%s", a, b, c);
  if (n >= 0 && n < PATH_SIZE) return 0;
  path[0] = '\0';
  return -1;
}

int compose_confined(char *path, const char *base, const char *folder, const char *rest,
                     const char *action) {
  if (compose_path(path, base, folder, rest) != 0) {
    set_error("Unable to %s \"%s%s\": " TOO_LONG_TEXT ".", action, folder, rest, PATH_SIZE - 1);
    install_cause = INSTALL_CAUSE_TOO_LONG;
    return -1;
  }
  if (!relative_path_ok(folder) || !relative_path_ok(rest) ||
      !relative_path_ok(path + strlen(base))) {
    set_error(NOT_WITHIN_MESSAGE, path, base);
    return -1;
  }
  return 0;
}

static int cause_of(int platform_cause) {
  switch (platform_cause) {
    case PLAT_CAUSE_NO_SPACE: return INSTALL_CAUSE_NO_SPACE;
    case PLAT_CAUSE_READ_ONLY: return INSTALL_CAUSE_READ_ONLY;
    case PLAT_CAUSE_ACCESS: return INSTALL_CAUSE_ACCESS;
    case PLAT_CAUSE_IN_USE: return INSTALL_CAUSE_IN_USE;
    default: return INSTALL_CAUSE_OTHER;
  }
}

const char *system_reason(void) {
  static char reason[256];
  char text[240];
  unsigned long code = plat_last_error();
  plat_error_text(code, text, sizeof text);
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) n--;
  text[n] = '\0';
  install_cause = cause_of(plat_error_cause(code));
  if (n == 0) snprintf(reason, sizeof reason, ".");
  else snprintf(reason, sizeof reason, ": %s%s", text, text[n - 1] == '.' ? "" : ".");
  return reason;
}

void set_write_error(int failed_step, const char *folder, const char *rest) {
  const char *why = system_reason();
  switch (failed_step) {
    case PLAT_STEP_WRITE: set_error("Error while writing to file \"%s%s\"%s", folder, rest, why); break;
    case PLAT_STEP_FLUSH: set_error("Error after writing to file \"%s%s\"%s", folder, rest, why); break;
    case PLAT_STEP_CLOSE: set_error("Error closing file \"%s%s\"%s", folder, rest, why); break;
    default: set_error("Unable to write file \"%s%s\"%s", folder, rest, why); break;
  }
}

static const char *kind_text(int kind) {
  switch (kind) {
    case PLAT_ENTRY_FIFO: return "a named pipe (FIFO), not a regular file";
    case PLAT_ENTRY_DEVICE: return "a device, not a regular file";
    case PLAT_ENTRY_SOCKET: return "a socket, not a regular file";
    case PLAT_ENTRY_FOLDER: return "a folder, not a regular file";
    default: return "not a regular file";
  }
}

/* The message for a link met while confined, naming it. */
static void set_link_error(const char *link) {
  install_cause = INSTALL_CAUSE_LINK;
  set_error("\"%s\" is a link. Run as administrator, the installer follows no link inside "
            "the Arduino folder.", link);
}

void set_kind_error(const char *verb, int kind, const char *folder, const char *rest) {
  if (kind == PLAT_ENTRY_LINK) {
    char link[PATH_SIZE];
    snprintf(link, sizeof link, "%s%s", folder, rest);
    set_link_error(link);
    return;
  }
  install_cause = INSTALL_CAUSE_NOT_FILE;
  set_error("Unable to %s \"%s%s\": it is %s.", verb, folder, rest, kind_text(kind));
}

/* ---- folders -------------------------------------------------------- */

/* Enters the folders of path after its first skip characters, one level
** at a time from the open dir, creating the missing ones when create is
** set (and flushing the folder a new one was made in). 1 when one is
** missing and create is clear. */
static int enter_levels(PlatDir *dir, const char *path, size_t skip, bool create) {
  char part[PATH_SIZE], prefix[PATH_SIZE];
  size_t start = skip;
  for (size_t i = skip; path[i]; i++) {
    if (path[i] != '/') continue;
    memcpy(part, path + start, i - start);
    part[i - start] = '\0';
    memcpy(prefix, path, i + 1);
    prefix[i + 1] = '\0';
    start = i + 1;
    bool was_absent = plat_entry_kind(dir, part) == PLAT_ENTRY_ABSENT;
    if (was_absent && !create) return 1;
    if (was_absent && note_disk(dir) != 0) { /* its new entry is flushed with it */
      const char *why = system_reason();
      set_error("Unable to create directory \"%s\"%s", prefix, why);
      return -1;
    }
    int entered = plat_dir_enter(dir, part, create, install_confined);
    if (entered == PLAT_ERR_LINK) {
      prefix[i] = '\0';
      set_link_error(prefix + skip);
      return -1;
    }
    if (entered == PLAT_ERR_NOT_FOLDER) {
      set_error("Unable to create directory \"%s\".", prefix);
      return -1;
    }
    if (entered != PLAT_OK) {
      const char *why = system_reason();
      set_error("Unable to create directory \"%s\"%s", prefix, why);
      return -1;
    }
  }
  return 0;
}

int open_dir_within(const char *path, const char *base, bool create, PlatDir *dir) {
  size_t n = strlen(path), b = strlen(base);
  if (n > PATH_SIZE - 1) {
    set_error("Unable to create directory \"%s\": " TOO_LONG_TEXT ".", path, PATH_SIZE - 1);
    install_cause = INSTALL_CAUSE_TOO_LONG;
    return -1;
  }
  bool begins_with_base = strncmp(path, base, b) == 0;
  /* Before the existence test: an existing base/../x/ must not pass. */
  if (begins_with_base && !relative_path_ok(path + b)) {
    set_error(NOT_WITHIN_MESSAGE, path, base);
    return -1;
  }
  if (!begins_with_base) {
    /* An existing folder needs no base (the driver's temporary folder). */
    if (plat_path_kind(path) == PLAT_FOLDER && plat_dir_open(dir, path) == PLAT_OK) return 0;
    if (plat_path_kind(base) != PLAT_FOLDER) {
      set_error("Directory \"%s\" does not exist!", base);
      return -1;
    }
    set_error(NOT_WITHIN_MESSAGE, path, base);
    return -1;
  }
  if (open_base(base, dir) != PLAT_OK) {
    set_error("Directory \"%s\" does not exist!", base);
    return -1;
  }
  int entered = enter_levels(dir, path, b, create);
  const char *tail = strrchr(path, '/');
  tail = tail && tail >= path + b ? tail + 1 : path + b;
  if (entered == 0 && *tail && plat_dir_enter(dir, tail, 0, install_confined) != PLAT_OK) {
    set_error("Could not create directory \"%s\"!", path);
    entered = -1;
  }
  if (entered != 0) plat_dir_close(dir);
  return entered;
}

int ensure_dir_within(const char *path, const char *base) {
  PlatDir dir;
  if (open_dir_within(path, base, true, &dir) != 0) return -1;
  plat_dir_close(&dir);
  return 0;
}

/* ---- commits -------------------------------------------------------- */

int flush_written_folders(void) { return finish_batch(); }

int commit_in(PlatDir *dir, const char *file, const void *data, size_t n,
              const PlatFileInfo *like, bool replacing, bool flush_folder) {
  int flush = !install_flush ? PLAT_FLUSH_NONE : replacing ? PLAT_FLUSH_NOW : PLAT_FLUSH_LATER;
  int step = plat_commit_file(dir, TEMP_NAME, file, data, n, like, flush);
  if (step != PLAT_OK) return step;
  if (!flush_folder && note_disk(dir) != 0) return PLAT_STEP_FLUSH; /* else flushed here */
  if (flush_folder && install_flush && plat_dir_flush(dir) != PLAT_OK) return PLAT_STEP_FLUSH;
  return PLAT_OK;
}

/* The file already holds exactly the entry's bytes (a second run over an
** installed folder): nothing to write, so nothing to flush either. */
static bool holds_bytes(PlatDir *dir, const char *file, int index) {
  char *bytes = nullptr;
  size_t size = 0;
  if (plat_read_whole(dir, file, install_confined, &bytes, &size, nullptr, nullptr) != PLAT_OK)
    return false;
  bool same = size == payload_size[index] && memcmp(bytes, payload_data[index], size) == 0;
  free(bytes);
  return same;
}

int write_payload_file(const char *base, const char *folder, const char *rest, int index) {
  char path[PATH_SIZE];
  if (index < 0 || index > PAYLOAD_COUNT - 1) {
    set_error("Unable to write file \"%s%s\": there is no payload entry %d.", folder, rest,
              index);
    return -1;
  }
  if (compose_confined(path, base, folder, rest, "write file") != 0) return -1;
  const char *slash = strrchr(path, '/');
  const char *file = slash && slash >= path + strlen(base) ? slash + 1 : path + strlen(base);
  char dir_path[PATH_SIZE];
  memcpy(dir_path, path, (size_t)(file - path));
  dir_path[file - path] = '\0';
  PlatDir dir;
  if (open_dir_within(dir_path, base, true, &dir) != 0) return -1;
  int kind = plat_entry_kind(&dir, file);
  if (kind == PLAT_ENTRY_FOLDER || kind > PLAT_ENTRY_LINK ||
      (kind == PLAT_ENTRY_LINK && install_confined)) {
    plat_dir_close(&dir);
    if (kind == PLAT_ENTRY_FOLDER) {
      set_error("Unable to write file \"%s%s\".", folder, rest);
      return -1;
    }
    set_kind_error("write file", kind, folder, rest);
    return -1;
  }
  const char *below = dir_path + strlen(base);
  drop_pending_for(below, file); /* this entry decides what the file holds */
  if (kind == PLAT_ENTRY_FILE && holds_bytes(&dir, file, index)) {
    plat_dir_close(&dir);
    return 0;
  }
  int step;
  if (batch_open(base)) {
    char temp[PENDING_TEMP_SIZE];
    pending_temp_name(index, temp);
    int flush = install_flush ? PLAT_FLUSH_LATER : PLAT_FLUSH_NONE;
    step = plat_write_temp(&dir, temp, payload_data[index], payload_size[index], nullptr, flush);
    if (step == PLAT_OK && note_disk(&dir) != 0) step = PLAT_STEP_FLUSH;
    if (step == PLAT_OK) {
      char shown[PATH_SIZE];
      snprintf(shown, sizeof shown, "%s%s", folder, rest);
      plat_dir_close(&dir);
      return add_pending(below, file, shown, index);
    }
  } else {
    step = commit_in(&dir, file, payload_data[index], payload_size[index], nullptr, true, true);
  }
  plat_dir_close(&dir);
  if (step == PLAT_OK) return 0;
  set_write_error(step, folder, rest);
  return -1;
}

int remove_file_within(const char *base, const char *folder, const char *file) {
  char dir_path[PATH_SIZE];
  compose_path(dir_path, base, folder, "");
  PlatDir dir;
  int opened = open_dir_within(dir_path, base, false, &dir);
  if (opened == 1) return 0; /* no folder, no file */
  if (opened != 0) return -1;
  int kind = plat_entry_kind(&dir, file);
  int result = 0;
  if (kind == PLAT_ENTRY_FOLDER || kind < 0 ||
      (kind != PLAT_ENTRY_ABSENT && plat_remove_entry(&dir, file) != PLAT_OK)) {
    set_error("Unable to delete \"%s%s\".", folder, file);
    result = -1;
  } else if (kind != PLAT_ENTRY_ABSENT && note_disk(&dir) != 0) {
    const char *why = system_reason();
    set_error("Unable to delete \"%s%s\"%s", folder, file, why);
    result = -1;
  }
  plat_dir_close(&dir);
  return result;
}


void remove_temp_in(const char *path, const char *base) {
  PlatDir dir;
  if (open_dir_within(path, base, false, &dir) != 0) return;
  int kind = plat_entry_kind(&dir, TEMP_NAME);
  if (kind != PLAT_ENTRY_ABSENT && kind != PLAT_ENTRY_FOLDER && kind >= 0)
    plat_remove_entry(&dir, TEMP_NAME);
  plat_dir_close(&dir);
}
