/*
** Jar patching: puts the payload class files of a run into the IDE's jar,
** each replacing the entry of exactly its name (case-sensitive) or added
** as a new one. Entries are never removed, except further entries of a
** name being replaced, and the manifest is never touched.
**
** The classes of a release go into the jar in one rewrite. The first
** class opens the archive; each class puts its payload bytes in, in
** place and without a copy; write_jar_changes writes the archive once,
** when the dispatcher has put in the release's last class. libzip writes
** the new archive to a temporary file beside the jar and renames it over
** the jar, so until then, and after any failure, the jar on disk is the
** old one, whole: a run that stops or is killed part way never leaves
** some classes of the release beside old ones. A failed archive is
** discarded, as libzip keeps it open.
*/
#include <string.h>

#include <zip.h>

#include "core.h"
#include "detect.h"
#include "install_int.h"

/* The archive being changed, and what its messages need. */
static zip_t *pending_archive;
static char pending_dir[PATH_SIZE];            /* arduino_dir it lies in */
static char pending_jar[LOCATION_VALUE_SIZE];  /* the jar's location value */
static char last_class[PATH_SIZE];             /* entry name put in last */
static const char *last_verb = "";
static int last_index = -1;                    /* its payload index */

void discard_jar_changes(void) {
  if (pending_archive) zip_discard(pending_archive);
  pending_archive = nullptr;
  pending_dir[0] = '\0';
  last_index = -1;
}

const char *jar_changes_pending(int *index) {
  if (!pending_archive) return nullptr;
  if (index) *index = last_index;
  return pending_dir;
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
  }
  discard_jar_changes();
  return result;
}

/* Opens the jar of arduino_dir as the pending archive. */
static int open_jar(const char *arduino_dir) {
  char jar[LOCATION_VALUE_SIZE], path[PATH_SIZE];
  if (copy_location("ARDUINO_JAR_FILE", jar) != 0) return -1;
  if (compose_confined(path, arduino_dir, jar, "", "open file") != 0) return -1;
  int error = 0;
  zip_t *archive = zip_open(path, 0, &error);
  if (!archive) {
    set_error("Unable to open file \"%s\".", jar);
    return -1;
  }
  pending_archive = archive;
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
