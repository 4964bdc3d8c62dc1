/*
** Jar patching: puts one payload class file into the IDE's jar, replacing
** the entry of exactly that name (case-sensitive) or adding a new one.
** Entries are never removed and the manifest is never touched.
**
** The payload bytes go to libzip in place, without a copy. libzip writes
** the changed archive to a temporary file beside the jar and renames it
** over the jar when closing, so an interrupted or failed close leaves the
** old jar whole. An archive that could not be closed is discarded, as
** libzip keeps it open.
*/
#include <zip.h>

#include "core.h"
#include "detect.h"
#include "install.h"

static int put_entry(zip_t *archive, zip_int64_t at, const char *entry_name,
                     zip_source_t *source) {
  if (at >= 0) return zip_file_replace(archive, (zip_uint64_t)at, source, 0);
  return zip_file_add(archive, entry_name, source, 0) < 0 ? -1 : 0;
}

static int patch_open_jar(zip_t *archive, const char *jar, int index, const char *entry_name) {
  zip_source_t *source =
      zip_source_buffer(archive, payload_data[index], payload_size[index], 0);
  if (!source) {
    zip_discard(archive);
    set_error("Error decompression allocating buffer.");
    return -1;
  }
  zip_int64_t at = zip_name_locate(archive, entry_name, 0);
  const char *verb = at >= 0 ? "replacing" : "adding";
  if (put_entry(archive, at, entry_name, source) < 0) {
    zip_source_free(source);
    zip_discard(archive);
    set_error("Unable to write to \"%s\", %s object \"%s\".", jar, verb, entry_name);
    return -1;
  }
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    set_error("Unable to write changes to \"%s\", %s object \"%s\".", jar, verb, entry_name);
    return -1;
  }
  return 0;
}

int patch_jar(const char *arduino_dir, int index, const char *entry_name) {
  if (index < 0 || index > PAYLOAD_COUNT - 1) {
    set_error("Unable to patch \"%s\": there is no payload entry %d.", entry_name, index);
    return -1;
  }
  char jar[LOCATION_VALUE_SIZE], path[PATH_SIZE];
  if (copy_location("ARDUINO_JAR_FILE", jar) != 0) return -1;
  if (compose_path(path, arduino_dir, jar, "") != 0) {
    set_error("Unable to open file \"%s\": the path is longer than 259 characters.", jar);
    return -1;
  }
  if (!relative_path_ok(jar)) {
    set_error(NOT_WITHIN_MESSAGE, path, arduino_dir);
    return -1;
  }
  int error = 0;
  zip_t *archive = zip_open(path, 0, &error);
  if (!archive) {
    set_error("Unable to open file \"%s\".", jar);
    return -1;
  }
  return patch_open_jar(archive, jar, index, entry_name);
}
