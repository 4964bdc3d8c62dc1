/*
** The install dispatcher: decides from a payload entry's name (and, for
** obsolete core files, its size and first bytes) what the entry is and
** where it belongs for the detected release, then writes it, merges it
** into the board list, patches it into the jar, removes the core file it
** marks as obsolete, or skips it. The first rule that matches decides.
** What makes a name a tool, or an entry an obsolete-file marker, is the
** payload's own rule (payload_names.h).
**
** Destinations come from the release's locations.txt; a key that does not
** resolve fails the entry, so nothing is placed by guesswork.
**
** The release's class files are put into one pending jar rewrite, which
** is written when the run reaches the first entry after the last class
** (or the end of the table), before that entry is installed.
*/
#include <string.h>

#include "core.h"
#include "detect.h"
#include "install_int.h"
#include "platform.h"

int antivirus_hint;
LibraryChoice library_choice;

int copy_location(const char *key, char *value) {
  const char *found = location_lookup(key);
  if (!found) {
    set_error("Unable to find the install location %s in \"%s/WINDOWS/locations.txt\".", key,
              version_prefix);
    return -1;
  }
  copy_bounded(value, LOCATION_VALUE_SIZE, found);
  return 0;
}

static int write_to_location(const char *arduino_dir, const char *key, const char *rest,
                             int index) {
  char folder[LOCATION_VALUE_SIZE];
  if (copy_location(key, folder) != 0) return -1;
  return write_payload_file(arduino_dir, folder, rest, index);
}

/* Deletes the core file an earlier installation wrote. Absent is fine; a
** file that is there but cannot be deleted is a failure. */
static int remove_obsolete(const char *arduino_dir, const char *rest) {
  char cores[LOCATION_VALUE_SIZE], path[PATH_SIZE];
  if (copy_location("CORES_SUBDIR", cores) != 0) return -1;
  if (compose_path(path, arduino_dir, cores, rest) != 0) {
    set_error("Unable to delete \"%s%s\": " TOO_LONG_TEXT ".", cores, rest, PATH_SIZE - 1);
    return -1;
  }
  if (!relative_path_ok(cores) || !relative_path_ok(rest) ||
      !relative_path_ok(path + strlen(arduino_dir))) {
    set_error(NOT_WITHIN_MESSAGE, path, arduino_dir);
    return -1;
  }
  if (plat_path_kind(path) == PLAT_ABSENT) return 0;
  if (plat_remove_no_follow(path) == 0) return 0; /* a link goes, not its target */
  set_error("Unable to delete \"%s%s\".", cores, rest);
  return -1;
}

/* cores/{core}/.../{file}: the folder part goes below the cores location. */
static int install_core_file(const char *arduino_dir, const char *name, const char *rest,
                             int index) {
  const char *last_slash = strrchr(rest, '/');
  if (!last_slash) {
    set_error("Unable to install \"%s\": a core file must lie in a core folder.", name);
    return -1;
  }
  char cores[LOCATION_VALUE_SIZE], folder[PATH_SIZE];
  if (copy_location("CORES_SUBDIR", cores) != 0) return -1;
  size_t cores_len = strlen(cores), part = (size_t)(last_slash + 1 - rest);
  if (cores_len + part > PATH_SIZE - 1) {
    set_error("Unable to write file \"%s%s\": " TOO_LONG_TEXT ".", cores, rest,
              PATH_SIZE - 1);
    return -1;
  }
  memcpy(folder, cores, cores_len);
  memcpy(folder + cores_len, rest, part);
  folder[cores_len + part] = '\0';
  return write_payload_file(arduino_dir, folder, last_slash + 1, index);
}

/* libraries/{Name}/...: installed only when library_choice picks Name. */
static int install_library_file(const char *arduino_dir, const char *rest, int index) {
  const char *slash = strchr(rest, '/');
  if (!slash) return 0; /* the library page's own picture or description */
  size_t len = (size_t)(slash - rest);
  if (len > LIBRARY_NAME_SIZE - 1) return 0;
  char library[LIBRARY_NAME_SIZE];
  memcpy(library, rest, len);
  library[len] = '\0';
  if (!library_choice || !library_choice(library)) return 0;
  return write_to_location(arduino_dir, "LIBRARY_SUBDIR", rest, index);
}

static bool is_release_class(const char *name) {
  return skip_prefix(name, concat_shared(get_version_prefix(), "/WINDOWS/")) &&
         ends_with(name, ".class");
}

/* Index of the release's last class entry, -1 when it has none. Found
** once per release, not at every entry of the install loop. */
static int last_release_class(void) {
  static char found_for[VERSION_PREFIX_SIZE];
  static int last = -1;
  static bool known = false;
  if (known && strcmp(found_for, get_version_prefix()) == 0) return last;
  last = -1;
  for (int i = PAYLOAD_COUNT - 1; i >= 0 && last < 0; i--)
    if (is_release_class(payload_name[i])) last = i;
  copy_bounded(found_for, sizeof found_for, get_version_prefix());
  known = true;
  return last;
}

/* Before entry index: writes the pending jar rewrite once the release's
** classes are all in; drops it when this call starts a new run. */
static int settle_jar(const char *arduino_dir, int index) {
  int last_put;
  const char *dir = jar_changes_pending(&last_put);
  if (!dir) return 0;
  if (strcmp(dir, arduino_dir) != 0 || index <= last_put) {
    discard_jar_changes();
    return 0;
  }
  if (is_release_class(payload_name[index]) || index <= last_release_class()) return 0;
  antivirus_hint = 1; /* a failure here is the jar's */
  return write_jar_changes();
}

/* The board list, tool, IDE source, keyword and WINDOWS rules, tried in
** this order; true, with the outcome in result, when one applies. */
static bool install_special_entry(const char *arduino_dir, const char *name, int index,
                                  int *result) {
  const char *V = get_version_prefix();
  const char *rest;
  if (strcmp(name, concat_shared(V, "/boards.txt")) == 0) {
    *result = merge_boards_txt(arduino_dir, index);
  } else if (is_tool_name(name)) {
    antivirus_hint = 1;
    *result = write_to_location(arduino_dir, "TOOL_SUBDIR", name, index);
  } else if ((rest = skip_prefix(name, concat_shared(V, "/"))) && ends_with(name, ".java")) {
    *result = write_payload_file(arduino_dir, "src/", rest, index);
  } else if (strcmp(name, concat_shared(V, "/keywords.txt")) == 0) {
    *result = write_to_location(arduino_dir, "KEYWORDS_SUBDIR", "keywords.txt", index);
  } else if ((rest = skip_prefix(name, concat_shared(V, "/WINDOWS/")))) {
    if (ends_with(name, ".class")) {
      antivirus_hint = 1;
      *result = patch_jar(arduino_dir, index, rest);
      if (*result == 0 && index == PAYLOAD_COUNT - 1) *result = write_jar_changes();
    } else {
      if (ends_with(name, "/Info.plist")) antivirus_hint = 1;
      *result = 0; /* criteria, locations and the jar's manifest stay out */
    }
  } else {
    return false;
  }
  return true;
}

int install_entry(const char *arduino_dir, int index) {
  antivirus_hint = 0;
  if (index < 0 || index > PAYLOAD_COUNT - 1) {
    set_error("Unable to install payload entry %d: the payload has %d entries.", index,
              PAYLOAD_COUNT);
    return -1;
  }
  if (settle_jar(arduino_dir, index) != 0) return -1;
  antivirus_hint = 0;
  const char *name = payload_name[index];
  const char *V = get_version_prefix();
  const char *rest;
  int result;
  if (name[0] >= '0' && name[0] <= '9' && !has_version_prefix(name)) return 0;
  if (ends_with(name, ".inf")) return 0;
  if (install_special_entry(arduino_dir, name, index, &result)) return result;
  if ((rest = skip_prefix(name, "cores/"))) {
    if (is_obsolete_entry(payload_data[index], payload_size[index]))
      return remove_obsolete(arduino_dir, rest);
    return install_core_file(arduino_dir, name, rest, index);
  }
  if ((rest = skip_prefix(name, concat_shared(V, "/libraries/"))))
    return write_to_location(arduino_dir, "LIBRARY_SUBDIR", rest, index);
  if ((rest = skip_prefix(name, "examples/")) ||
      (rest = skip_prefix(name, concat_shared(V, "/examples/"))))
    return write_to_location(arduino_dir, "EXAMPLES_SUBDIR", rest, index);
  if ((rest = skip_prefix(name, "libraries/")))
    return install_library_file(arduino_dir, rest, index);
  return 0; /* the wizard's pictures and anything else */
}
