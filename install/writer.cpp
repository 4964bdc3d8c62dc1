/*
** The confined file writer: writes one payload entry below a base folder,
** creating missing folders one level at a time and only inside the base.
** The base itself is never created.
**
** Confinement is textual (the path must begin with the base's characters)
** and, because text alone would let "..", a drive letter or a '\' step
** outside, the part below the base must also be a plain relative path
** (relative_path_ok, the payload's own rule from payload_names.h). Both
** tests run before anything is created or written.
**
** Folders on the way may be links and are followed; a link standing where
** a file goes is replaced by the file, never written through.
*/
#include <stdio.h>
#include <string.h>

#include "core.h"
#include "install_int.h"
#include "platform.h"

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
    return -1;
  }
  if (!relative_path_ok(folder) || !relative_path_ok(rest) ||
      !relative_path_ok(path + strlen(base))) {
    set_error(NOT_WITHIN_MESSAGE, path, base);
    return -1;
  }
  return 0;
}

/* Writes n bytes to the open file f and closes it. */
static WriteResult write_and_close(FILE *f, const void *data, size_t n) {
  if (!f) return WRITE_OPEN_FAILED;
  if (fwrite(data, 1, n, f) != n) {
    fclose(f);
    return WRITE_SHORT;
  }
  if (fflush(f) != 0) {
    fclose(f);
    return WRITE_FLUSH_FAILED;
  }
  return fclose(f) == 0 ? WRITE_OK : WRITE_CLOSE_FAILED;
}

/* A link where the file goes is replaced by the file, never written
** through: it may point anywhere, outside the base too. */
WriteResult write_bytes(const char *path, const void *data, size_t n) {
  FILE *f = plat_open_write_no_follow(path, PLAT_REPLACE);
  if (!f && plat_is_link(path) == 1 && plat_remove_no_follow(path) == 0)
    f = plat_open_write_no_follow(path, PLAT_CREATE_NEW);
  return write_and_close(f, data, n);
}

WriteResult write_new_file(const char *path, const void *data, size_t n) {
  return write_and_close(plat_open_write_no_follow(path, PLAT_CREATE_NEW), data, n);
}

void set_write_error(WriteResult failed, const char *folder, const char *rest) {
  switch (failed) {
    case WRITE_OK:
    case WRITE_OPEN_FAILED: set_error("Unable to write file \"%s%s\".", folder, rest); break;
    case WRITE_SHORT: set_error("Error while writing to file \"%s%s\".", folder, rest); break;
    case WRITE_FLUSH_FAILED: set_error("Error after writing to file \"%s%s\".", folder, rest); break;
    case WRITE_CLOSE_FAILED: set_error("Error closing file \"%s%s\".", folder, rest); break;
  }
}

/* One status query, where opening the folder for listing would take
** three calls (on Windows a whole directory search): the writer asks this
** for every level of every file it writes. A folder that cannot be listed
** can still be written into. */
static bool is_folder(const char *path) { return plat_path_kind(path) == PLAT_FOLDER; }

/* Creates every missing folder of path after its first skip characters. */
static int make_levels(const char *path, size_t skip) {
  char prefix[PATH_SIZE];
  for (size_t i = skip; path[i]; i++) {
    if (path[i] != '/') continue;
    memcpy(prefix, path, i + 1);
    prefix[i + 1] = '\0';
    if (is_folder(prefix)) continue;
    if (plat_make_dir(prefix) != 0) {
      set_error("Unable to create directory \"%s\".", prefix);
      return -1;
    }
    if (!is_folder(prefix)) {
      set_error("Directory \"%s\" was created but cannot be found.", prefix);
      return -1;
    }
  }
  return 0;
}

int ensure_dir_within(const char *path, const char *base) {
  size_t n = strlen(path), b = strlen(base);
  if (n > PATH_SIZE - 1) {
    set_error("Unable to create directory \"%s\": " TOO_LONG_TEXT ".", path, PATH_SIZE - 1);
    return -1;
  }
  bool begins_with_base = strncmp(path, base, b) == 0;
  /* Before the existence test: an existing base/../x/ must not pass. */
  if (begins_with_base && !relative_path_ok(path + b)) {
    set_error(NOT_WITHIN_MESSAGE, path, base);
    return -1;
  }
  if (is_folder(path)) return 0;
  if (!is_folder(base)) {
    set_error("Directory \"%s\" does not exist!", base);
    return -1;
  }
  if (!begins_with_base) {
    set_error(NOT_WITHIN_MESSAGE, path, base);
    return -1;
  }
  if (make_levels(path, b) != 0) return -1;
  if (is_folder(path)) return 0;
  set_error("Could not create directory \"%s\"!", path);
  return -1;
}

/* The folders of base + folder, then those inside rest, shallowest first. */
static int make_folders(const char *base, const char *folder, const char *rest) {
  char path[PATH_SIZE];
  compose_path(path, base, folder, "");
  if (ensure_dir_within(path, base) != 0) return -1;
  size_t start = strlen(path);
  for (size_t i = 0; rest[i]; i++) {
    if (rest[i] != '/') continue;
    memcpy(path + start, rest, i + 1);
    path[start + i + 1] = '\0';
    if (ensure_dir_within(path, base) != 0) return -1;
  }
  return 0;
}

int write_payload_file(const char *base, const char *folder, const char *rest, int index) {
  char path[PATH_SIZE];
  if (index < 0 || index > PAYLOAD_COUNT - 1) {
    set_error("Unable to write file \"%s%s\": there is no payload entry %d.", folder, rest,
              index);
    return -1;
  }
  if (compose_confined(path, base, folder, rest, "write file") != 0) return -1;
  if (make_folders(base, folder, rest) != 0) return -1;
  WriteResult written = write_bytes(path, payload_data[index], payload_size[index]);
  if (written == WRITE_OK) return 0;
  set_write_error(written, folder, rest);
  return -1;
}
