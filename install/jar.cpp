/*
** Jar patching: puts the payload class files of a run into the IDE's jar,
** each replacing the entry of exactly its name (case-sensitive) or added
** as a new one. Entries are never removed, except further entries of a
** name being replaced, and the manifest is never touched.
**
** The classes of a release go into the jar in one rewrite. The first
** class opens the archive; each class puts its payload bytes in, in
** place and without a copy; write_jar_changes writes the archive once,
** when the dispatcher has put in the release's last class. The jar is
** read whole (without blocking, only a regular file) and opened from
** memory with the consistency check detection uses; libzip writes the
** new archive into that memory, and the installer commits it like every
** other file: a temporary file beside the jar, flushed, given the old
** jar's permissions and owner from its descriptor, renamed over the jar,
** the folder flushed. Until then, and after any failure, the jar on disk
** is the old one, whole: a run that stops, is killed or loses power part
** way never leaves some classes of the release beside old ones. A failed
** archive is discarded, as libzip keeps it open.
*/
#include <stdlib.h>
#include <string.h>

#include <zip.h>

#include "core.h"
#include "detect.h"
#include "install_int.h"
#include "platform.h"

/* ---- the archive in memory ---------------------------------------- */
/* A libzip source of our own: it reads the old jar's bytes and takes the
** new archive into a second buffer, which the installer then commits
** itself. libzip's own buffer source would let the archive be written
** "cloning" the unchanged start, which keeps the old local headers
** beside a rewritten central directory, and unzip then warns of their
** differing flags. */
struct MemoryJar {
  char *in;           /* the old jar (malloc'ed) */
  size_t in_size, in_at;
  char *out;          /* the new archive while and after it is written */
  size_t out_size, out_capacity, out_at;
  bool written;       /* the write was committed */
  zip_error_t error;
};

static zip_int64_t fail_source(MemoryJar *m, int code) {
  zip_error_set(&m->error, code, 0);
  return -1;
}

/* Grows the output buffer to hold at least n bytes. */
static bool reserve(MemoryJar *m, size_t n) {
  if (n <= m->out_capacity) return true;
  size_t capacity = m->out_capacity ? m->out_capacity : 65536;
  while (capacity < n) capacity *= 2;
  char *grown = (char *)realloc(m->out, capacity);
  if (!grown) return false;
  m->out = grown;
  m->out_capacity = capacity;
  return true;
}

static zip_int64_t memory_write(MemoryJar *m, const void *data, zip_uint64_t n) {
  if (!reserve(m, m->out_at + n)) return fail_source(m, ZIP_ER_MEMORY);
  memcpy(m->out + m->out_at, data, n);
  m->out_at += n;
  if (m->out_at > m->out_size) m->out_size = m->out_at;
  return (zip_int64_t)n;
}

static zip_int64_t memory_read(MemoryJar *m, void *data, zip_uint64_t n) {
  size_t left = m->in_size - m->in_at;
  size_t k = n < left ? (size_t)n : left;
  memcpy(data, m->in + m->in_at, k);
  m->in_at += k;
  return (zip_int64_t)k;
}

static zip_int64_t memory_seek(MemoryJar *m, void *data, zip_uint64_t len, size_t *at,
                               size_t size) {
  zip_int64_t to = zip_source_seek_compute_offset(*at, size, data, len, &m->error);
  if (to < 0) return -1;
  *at = (size_t)to;
  return 0;
}

static zip_int64_t memory_stat(MemoryJar *m, void *data, zip_uint64_t len) {
  if (len < sizeof(zip_stat_t)) return fail_source(m, ZIP_ER_INVAL);
  zip_stat_t *st = (zip_stat_t *)data;
  zip_stat_init(st);
  st->size = m->in_size;
  st->valid |= ZIP_STAT_SIZE;
  return sizeof(zip_stat_t);
}

static zip_int64_t memory_source(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
  MemoryJar *m = (MemoryJar *)state;
  switch (cmd) {
    case ZIP_SOURCE_OPEN: m->in_at = 0; return 0;
    case ZIP_SOURCE_READ: return memory_read(m, data, len);
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: return memory_stat(m, data, len);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&m->error, data, len);
    case ZIP_SOURCE_SEEK: return memory_seek(m, data, len, &m->in_at, m->in_size);
    case ZIP_SOURCE_TELL: return (zip_int64_t)m->in_at;
    case ZIP_SOURCE_BEGIN_WRITE: m->out_size = m->out_at = 0; return 0;
    case ZIP_SOURCE_WRITE: return memory_write(m, data, len);
    case ZIP_SOURCE_SEEK_WRITE: return memory_seek(m, data, len, &m->out_at, m->out_size);
    case ZIP_SOURCE_TELL_WRITE: return (zip_int64_t)m->out_at;
    case ZIP_SOURCE_COMMIT_WRITE: m->written = true; return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE: m->out_size = m->out_at = 0; return 0;
    case ZIP_SOURCE_REMOVE: m->out_size = 0; m->written = true; return 0;
    case ZIP_SOURCE_FREE: return 0; /* the installer frees the state */
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
          ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
          ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
          ZIP_SOURCE_REMOVE, -1);
    default: return fail_source(m, ZIP_ER_OPNOTSUPP);
  }
}

static void free_memory_jar(MemoryJar *m) {
  if (!m) return;
  free(m->in);
  free(m->out);
  zip_error_fini(&m->error);
  free(m);
}

/* The archive being changed, and what its messages need. */
static zip_t *pending_archive;
static MemoryJar *pending_memory;              /* its bytes, in memory */
static PlatFileInfo pending_info;              /* the old jar's permissions */
static char pending_dir[PATH_SIZE];            /* arduino_dir it lies in */
static char pending_jar[LOCATION_VALUE_SIZE];  /* the jar's location value */
static char last_class[PATH_SIZE];             /* entry name put in last */
static const char *last_verb = "";
static int last_index = -1;                    /* its payload index */

void discard_jar_changes(void) {
  if (pending_archive) zip_discard(pending_archive);
  pending_archive = nullptr;
  free_memory_jar(pending_memory);
  pending_memory = nullptr;
  pending_dir[0] = '\0';
  last_index = -1;
}

const char *jar_changes_pending(int *index) {
  if (!pending_archive) return nullptr;
  if (index) *index = last_index;
  return pending_dir;
}

/* The jar's location split into its folder and its file name. */
static void split_jar(const char *jar, char *folder, const char **file) {
  const char *slash = strrchr(jar, '/');
  size_t n = slash ? (size_t)(slash + 1 - jar) : 0;
  memcpy(folder, jar, n);
  folder[n] = '\0';
  *file = jar + n;
}

/* Commits the new archive's bytes over the jar; 0, -1 with a message, or
** the failed step. */
static int commit_jar(const char *bytes, size_t size) {
  char folder[LOCATION_VALUE_SIZE], dir_path[PATH_SIZE];
  const char *file;
  split_jar(pending_jar, folder, &file);
  compose_path(dir_path, pending_dir, folder, "");
  PlatDir dir;
  if (open_dir_within(dir_path, pending_dir, false, &dir) != 0) return -1;
  int step = commit_in(&dir, file, bytes, size, &pending_info, true, true);
  plat_dir_close(&dir);
  return step;
}

int write_jar_changes(void) {
  if (!pending_archive) return 0;
  zip_t *archive = pending_archive;
  pending_archive = nullptr;
  int result = 0;
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    set_error("Unable to write changes to \"%s\", %s object \"%s\".", pending_jar, last_verb,
              last_class);
    result = -1;
  } else {
    bool whole = pending_memory->written && pending_memory->out;
    int step = whole ? commit_jar(pending_memory->out, pending_memory->out_size) : PLAT_STEP_WRITE;
    if (step != 0 && (step > 0 || !whole || install_cause != INSTALL_CAUSE_LINK)) {
      const char *why = whole && step > 0 ? system_reason() : ".";
      set_error("Unable to write changes to \"%s\", %s object \"%s\"%s", pending_jar,
                last_verb, last_class, why);
    }
    if (step != 0) result = -1;
  }
  discard_jar_changes();
  return result;
}

/* Reads the jar whole; -1 with a message naming it when it cannot be
** read or is not a regular file. */
static int read_jar(const char *arduino_dir, const char *jar, char **bytes, size_t *size) {
  char folder[LOCATION_VALUE_SIZE], dir_path[PATH_SIZE];
  const char *file;
  split_jar(jar, folder, &file);
  compose_path(dir_path, arduino_dir, folder, "");
  PlatDir dir;
  int opened = open_dir_within(dir_path, arduino_dir, false, &dir);
  if (opened != 0) { /* a folder on the way that is a link keeps its own message */
    if (opened == 1 || install_cause != INSTALL_CAUSE_LINK)
      set_error("Unable to open file \"%s\".", jar);
    return -1;
  }
  int kind = PLAT_ENTRY_ABSENT;
  int read = plat_read_whole(&dir, file, install_confined, bytes, size, &pending_info, &kind);
  plat_dir_close(&dir);
  if (read == PLAT_OK && *size == 0) {
    free(*bytes);
    set_error("Unable to open file \"%s\": Not a zip archive.", jar);
    return -1;
  }
  if (read == PLAT_OK && !release_jar(*bytes, *size)) { /* swapped since the run began */
    free(*bytes);
    set_error("Unable to open file \"%s\": it is no longer the jar of Arduino %s.", jar,
              version_prefix);
    return -1;
  }
  if (read == PLAT_OK) return 0;
  if (read == PLAT_ERR_LINK || read == PLAT_ERR_NOT_FILE)
    set_kind_error("open file", kind, "", jar);
  else
    set_error("Unable to open file \"%s\".", jar);
  return -1;
}

/* Opens the jar of arduino_dir as the pending archive, from memory and
** with the consistency check detection uses. */
static int open_jar(const char *arduino_dir) {
  char jar[LOCATION_VALUE_SIZE], path[PATH_SIZE];
  if (copy_location("ARDUINO_JAR_FILE", jar) != 0) return -1;
  if (compose_confined(path, arduino_dir, jar, "", "open file") != 0) return -1;
  char *bytes = nullptr;
  size_t size = 0;
  if (read_jar(arduino_dir, jar, &bytes, &size) != 0) return -1;
  MemoryJar *memory = (MemoryJar *)calloc(1, sizeof *memory);
  if (!memory) {
    free(bytes);
    set_error("Unable to allocate memory, %d bytes", (int)sizeof *memory);
    return -1;
  }
  memory->in = bytes;
  memory->in_size = size;
  zip_error_init(&memory->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *source = zip_source_function_create(memory_source, memory, &error);
  zip_t *archive = source ? zip_open_from_source(source, ZIP_CHECKCONS, &error) : nullptr;
  if (!archive) {
    if (source) zip_source_free(source);
    free_memory_jar(memory);
    set_error("Unable to open file \"%s\": %s.", jar, zip_error_strerror(&error));
    zip_error_fini(&error);
    return -1;
  }
  zip_error_fini(&error);
  pending_archive = archive;
  pending_memory = memory;
  copy_bounded(pending_dir, sizeof pending_dir, arduino_dir);
  copy_bounded(pending_jar, sizeof pending_jar, jar);
  return 0;
}

/* A jar may hold several entries of one name (Java loads one, detection
** reads another): all but the one being replaced go, so exactly one
** entry of that name is left, holding the payload's bytes. */
static int drop_other_entries_named(zip_t *archive, zip_int64_t kept, const char *entry_name) {
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = kept + 1; i < count; i++) {
    const char *name = zip_get_name(archive, (zip_uint64_t)i, 0);
    if (name && strcmp(name, entry_name) == 0 && zip_delete(archive, (zip_uint64_t)i) < 0)
      return -1;
  }
  return 0;
}

/* Replaces the entry at at, or adds one when at is negative. The source
** belongs to the archive once it is in, also when a later step fails. */
static int put_entry(zip_t *archive, zip_int64_t at, const char *entry_name,
                     zip_source_t *source) {
  bool put = at < 0 ? zip_file_add(archive, entry_name, source, 0) >= 0
                    : zip_file_replace(archive, (zip_uint64_t)at, source, 0) == 0;
  if (!put) {
    zip_source_free(source);
    return -1;
  }
  return at < 0 ? 0 : drop_other_entries_named(archive, at, entry_name);
}

int patch_jar(const char *arduino_dir, int index, const char *entry_name) {
  if (index < 0 || index > PAYLOAD_COUNT - 1) {
    discard_jar_changes();
    set_error("Unable to patch \"%s\": there is no payload entry %d.", entry_name, index);
    return -1;
  }
  if (pending_archive && strcmp(pending_dir, arduino_dir) != 0) discard_jar_changes();
  if (!pending_archive && open_jar(arduino_dir) != 0) return -1;
  zip_source_t *source =
      zip_source_buffer(pending_archive, payload_data[index], payload_size[index], 0);
  if (!source) {
    discard_jar_changes();
    set_error("Error decompression allocating buffer.");
    return -1;
  }
  /* zip_name_locate finds the first entry of a name, as detection does. */
  zip_int64_t at = zip_name_locate(pending_archive, entry_name, 0);
  const char *verb = at >= 0 ? "replacing" : "adding";
  if (put_entry(pending_archive, at, entry_name, source) < 0) {
    discard_jar_changes();
    set_error("Unable to write to \"%s\", %s object \"%s\".", pending_jar, verb, entry_name);
    return -1;
  }
  copy_bounded(last_class, sizeof last_class, entry_name);
  last_verb = verb;
  last_index = index;
  return 0;
}
