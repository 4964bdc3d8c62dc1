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
    set_error("Unable to find the install location %s in \"%s" RELEASE_LOCATIONS "\".", key,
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
  char cores[LOCATION_VALUE_SIZE], path[PATH_SIZE], folder[PATH_SIZE];
  if (copy_location("CORES_SUBDIR", cores) != 0) return -1;
  if (compose_confined(path, arduino_dir, cores, rest, "delete") != 0) return -1;
  const char *slash = strrchr(rest, '/');
  size_t part = slash ? (size_t)(slash + 1 - rest) : 0;
  compose_path(folder, cores, "", "");
  memcpy(folder + strlen(cores), rest, part);
  folder[strlen(cores) + part] = '\0';
  return remove_file_within(arduino_dir, folder, rest + part); /* a link goes, not its target */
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
static int install_library_file(const char *arduino_dir, int index) {
  char library[LIBRARY_NAME_SIZE];
  const char *rest = optional_library_of(payload_name[index], library);
  if (!rest || !library_choice || !library_choice(library)) return 0;
  return write_to_location(arduino_dir, "LIBRARY_SUBDIR", rest, index);
}

static bool is_release_class(const char *name) {
  return skip_prefix(name, concat_shared(get_version_prefix(), RELEASE_WINDOWS)) &&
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

/* What install_entry does with an entry of the detected release. */
enum EntryAction {
  ACTION_SKIP,     /* nothing */
  ACTION_WRITE,    /* writes the entry to the folder + rest */
  ACTION_CORE,     /* writes it below the cores folder: rest's folders, then its file */
  ACTION_LIBRARY,  /* an optional library's file: written when library_choice picks it */
  ACTION_BOARDS,   /* merges it into the board list, the folder's rest */
  ACTION_CLASS,    /* puts it into the jar (the folder) as the entry rest */
  ACTION_OBSOLETE  /* deletes the core file folder + rest */
};

/* The folder is the value of the location key, or the fixed folder when
** there is no key. */
struct EntryPlace {
  EntryAction action;
  const char *key, *folder, *rest;
  int hint; /* antivirus_hint for the entry */
};

/* The dispatcher's rules, tried in this order; the first that matches
** decides. Only the name (and, for a core file, the obsolete marker in the
** bytes) is looked at, so the same answer serves the install and the
** measuring of its paths. */
static EntryPlace place_entry(int index) {
  const char *name = payload_name[index];
  const char *V = get_version_prefix();
  const char *rest;
  char library[LIBRARY_NAME_SIZE];
  /* Another release's, and the release's name is followed by its '/':
  ** "1.0-rc1/..." does not begin with the tree of a release "1.0". */
  if (name[0] >= '0' && name[0] <= '9' &&
      !(has_version_prefix(name) && name[version_prefix_len] == '/'))
    return {ACTION_SKIP, nullptr, nullptr, "", 0};
  if (ends_with(name, INF_SUFFIX)) return {ACTION_SKIP, nullptr, nullptr, "", 0};
  if (strcmp(name, concat_shared(V, RELEASE_BOARDS)) == 0)
    return {ACTION_BOARDS, "BOARDS_SUBDIR", nullptr, "boards.txt", 0};
  if (is_tool_name(name)) return {ACTION_WRITE, "TOOL_SUBDIR", nullptr, name, 1};
  if ((rest = skip_prefix(name, concat_shared(V, "/"))) && ends_with(name, ".java"))
    return {ACTION_WRITE, nullptr, "src/", rest, 0};
  if (strcmp(name, concat_shared(V, RELEASE_KEYWORDS)) == 0)
    return {ACTION_WRITE, "KEYWORDS_SUBDIR", nullptr, "keywords.txt", 0};
  if ((rest = skip_prefix(name, concat_shared(V, RELEASE_WINDOWS)))) {
    if (ends_with(name, ".class")) return {ACTION_CLASS, "ARDUINO_JAR_FILE", nullptr, rest, 1};
    /* criteria, locations and the jar's manifest stay out */
    return {ACTION_SKIP, nullptr, nullptr, "", ends_with(name, "/Info.plist") ? 1 : 0};
  }
  if ((rest = skip_prefix(name, CORES_FOLDER))) {
    bool obsolete = is_obsolete_entry(payload_data[index], payload_size[index]);
    return {obsolete ? ACTION_OBSOLETE : ACTION_CORE, "CORES_SUBDIR", nullptr, rest, 0};
  }
  if ((rest = skip_prefix(name, concat_shared(V, RELEASE_LIBRARIES))))
    return {ACTION_WRITE, "LIBRARY_SUBDIR", nullptr, rest, 0};
  if ((rest = skip_prefix(name, EXAMPLES_FOLDER)) ||
      (rest = skip_prefix(name, concat_shared(V, RELEASE_EXAMPLES))))
    return {ACTION_WRITE, "EXAMPLES_SUBDIR", nullptr, rest, 0};
  /* (not the library page's own pictures and descriptions) */
  if ((rest = optional_library_of(name, library)))
    return {ACTION_LIBRARY, "LIBRARY_SUBDIR", nullptr, rest, 0};
  return {ACTION_SKIP, nullptr, nullptr, "", 0}; /* the wizard's pictures and the like */
}

int entry_change(int index, char *rel) {
  EntryPlace p = place_entry(index);
  rel[0] = '\0';
  EntryChange change = CHANGE_WRITE;
  switch (p.action) {
    case ACTION_SKIP: return CHANGE_NONE;
    case ACTION_BOARDS: change = CHANGE_MERGE; break;
    case ACTION_CLASS: change = CHANGE_JAR; break;
    case ACTION_OBSOLETE: change = CHANGE_DELETE; break;
    case ACTION_LIBRARY: {
      char library[LIBRARY_NAME_SIZE];
      if (!optional_library_of(payload_name[index], library) || !library_choice ||
          !library_choice(library))
        return CHANGE_NONE;
      break;
    }
    default: break;
  }
  const char *folder = p.key ? location_lookup(p.key) : p.folder;
  if (!folder) return CHANGE_NONE;
  if (compose_path(rel, folder, p.action == ACTION_CLASS ? "" : p.rest, "") != 0) return CHANGE_NONE;
  return change;
}

static int run_entry(const char *arduino_dir, const EntryPlace &p, int index) {
  int result;
  switch (p.action) {
    case ACTION_WRITE:
      if (!p.key) return write_payload_file(arduino_dir, p.folder, p.rest, index);
      return write_to_location(arduino_dir, p.key, p.rest, index);
    case ACTION_CORE: return install_core_file(arduino_dir, payload_name[index], p.rest, index);
    case ACTION_LIBRARY: return install_library_file(arduino_dir, index);
    case ACTION_BOARDS: return merge_boards_txt(arduino_dir, index);
    case ACTION_CLASS:
      result = patch_jar(arduino_dir, index, p.rest);
      if (result == 0 && index == PAYLOAD_COUNT - 1) result = write_jar_changes();
      return result;
    case ACTION_OBSOLETE: return remove_obsolete(arduino_dir, p.rest);
    case ACTION_SKIP: break;
  }
  return 0;
}

int install_entry(const char *arduino_dir, int index) {
  antivirus_hint = 0;
  if (index < 0 || index > PAYLOAD_COUNT - 1) {
    set_error("Unable to install payload entry %d: the payload has %d entries.", index,
              PAYLOAD_COUNT);
    return -1;
  }
  install_cause = INSTALL_CAUSE_OTHER;
  if (settle_jar(arduino_dir, index) != 0) return -1;
  EntryPlace place = place_entry(index);
  antivirus_hint = place.hint;
  int result = run_entry(arduino_dir, place, index);
  if (result == 0 && index == PAYLOAD_COUNT - 1) result = flush_written_folders();
  /* the record's last word is part of the run, its failure reported */
  if (result == 0 && index == PAYLOAD_COUNT - 1) result = record_complete();
  return result;
}

int install_entry_change(int index, char *path, size_t size) {
  char rel[PATH_SIZE];
  if (size == 0) return CHANGE_NONE;
  bool in_table = index >= 0 && index < PAYLOAD_COUNT;
  int change = in_table ? entry_change(index, rel) : CHANGE_NONE;
  copy_bounded(path, size, change != CHANGE_NONE ? rel : in_table ? payload_name[index] : "");
  if (change == CHANGE_JAR) {
    append_bounded(path, (int)size, ": ");
    append_bounded(path, (int)size, place_entry(index).rest);
  }
  return change;
}

/* ---- path lengths -------------------------------------------------- */

/* Length below the Arduino folder of the longest path an entry's action
** names: its file (for a class, the jar), or the temporary file written
** beside it when that is longer; the relative path itself goes into path
** (PATH_SIZE bytes, cut there). */
static size_t action_path(const EntryPlace &p, const char *folder, char *path) {
  const char *rest = p.action == ACTION_CLASS ? "" : p.rest;
  append_bounded(path, PATH_SIZE, folder);
  append_bounded(path, PATH_SIZE, rest);
  size_t n = strlen(folder) + strlen(rest);
  const char *slash = strrchr(path, '/');
  size_t file_at = slash ? (size_t)(slash + 1 - path) : 0;
  size_t file = strlen(path) - file_at;
  /* the board list and the jar are replaced through TEMP_NAME, every
  ** other file through its own temporary name */
  bool own_temp = p.action != ACTION_BOARDS && p.action != ACTION_CLASS;
  char temp[PENDING_TEMP_SIZE];
  pending_temp_name(0, temp);
  const char *temp_name = own_temp ? temp : TEMP_NAME;
  if (p.action != ACTION_OBSOLETE && strlen(temp_name) > file) {
    n += strlen(temp_name) - file;
    path[file_at] = '\0';
    append_bounded(path, PATH_SIZE, temp_name);
  }
  return n;
}

/* The folder (below the Arduino folder) an entry's action writes into,
** into folder (PATH_SIZE bytes); false when it writes nothing or the
** folder does not resolve or fit. Libraries count when library_choice
** picks them, or always with every_library. */
static bool action_folder(const EntryPlace &p, bool every_library, char *folder) {
  if (p.action == ACTION_SKIP || p.action == ACTION_OBSOLETE) return false;
  if (p.action == ACTION_LIBRARY && !every_library) {
    char library[LIBRARY_NAME_SIZE];
    size_t len = (size_t)(strchr(p.rest, '/') - p.rest);
    memcpy(library, p.rest, len);
    library[len] = '\0';
    if (!library_choice || !library_choice(library)) return false;
  }
  const char *base = p.key ? location_lookup(p.key) : p.folder;
  if (!base) return false;
  folder[0] = '\0';
  const char *rest = p.action == ACTION_CLASS ? "" : p.rest;
  char path[PATH_SIZE];
  if (compose_path(path, base, rest, "") != 0) return false;
  char *slash = strrchr(path, '/');
  if (!slash) return true; /* the Arduino folder itself */
  slash[1] = '\0';
  copy_bounded(folder, PATH_SIZE, path);
  return true;
}

/* Removes the temporary file name from dir (folder below the Arduino
** folder) when it is a file or link; one that an elevated run left where
** this run cannot remove it becomes a problem of the check. */
static void remove_temp(PlatDir *dir, const char *folder, const char *name) {
  int kind = plat_entry_kind(dir, name);
  if (kind == PLAT_ENTRY_ABSENT || kind == PLAT_ENTRY_FOLDER || kind < 0) return;
  if (plat_remove_entry(dir, name) == PLAT_OK) return;
  if (plat_entry_admin_owned(dir, name) != 1 && plat_entry_admin_owned(dir, ".") != 1) return;
  install_cause = INSTALL_CAUSE_ACCESS;
  set_error("Unable to remove \"%s%s\": " ADMIN_LEFT_TEXT ".", folder, name);
  install_add_problem();
}

void remove_leftover_temps(const char *arduino_dir) {
  char last[PATH_SIZE] = "", folder[PATH_SIZE], dir_path[PATH_SIZE], temp[PENDING_TEMP_SIZE];
  PlatDir dir = {-1, "", nullptr};
  bool first = true, have_dir = false;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    if (!action_folder(place_entry(i), true, folder)) continue;
    if (first || strcmp(folder, last) != 0) {
      first = false;
      copy_bounded(last, sizeof last, folder);
      if (have_dir) plat_dir_close(&dir);
      have_dir = compose_path(dir_path, arduino_dir, folder, "") == 0 &&
                 open_dir_within(dir_path, arduino_dir, false, &dir) == 0;
      if (have_dir) remove_temp(&dir, folder, TEMP_NAME);
    }
    if (!have_dir) continue;
    pending_temp_name(i, temp);
    remove_temp(&dir, folder, temp);
  }
  if (have_dir) plat_dir_close(&dir);
}

/* ---- the check of every destination before the run ---------------- */

static unsigned long long blocks_of(unsigned long long bytes, unsigned long block) {
  return (bytes + block - 1) / block * block;
}

/* The name of an entry's file in its folder: the last part of its path
** (for a class, the jar's). */
static void action_file(const EntryPlace &p, char *file) {
  const char *base = p.key ? location_lookup(p.key) : p.folder;
  char path[PATH_SIZE];
  file[0] = '\0';
  if (!base || compose_path(path, base, p.action == ACTION_CLASS ? "" : p.rest, "") != 0) return;
  const char *slash = strrchr(path, '/');
  copy_bounded(file, PATH_SIZE, slash ? slash + 1 : path);
}

/* What the run meets at folder + file before it writes: a link (run
** elevated), or anything but a regular file, becomes a problem with the
** message the write itself would give; so does a folder at a temporary
** name the run needs there. Returns the size of the file there (0 when
** none). */
static long long check_target(PlatDir *dir, const EntryPlace &p, const char *folder,
                              const char *file, const char *temp) {
  const char *verb = p.action == ACTION_BOARDS ? "read" : p.action == ACTION_CLASS ? "open file"
                                                                                   : "write file";
  int kind = plat_entry_kind(dir, file);
  bool refused = kind == PLAT_ENTRY_FOLDER || kind > PLAT_ENTRY_LINK ||
                 (kind == PLAT_ENTRY_LINK && install_confined);
  if (refused) {
    set_kind_error(verb, kind, folder, file);
    install_add_problem();
    return 0;
  }
  if (plat_entry_kind(dir, temp) == PLAT_ENTRY_FOLDER) {
    install_cause = INSTALL_CAUSE_NOT_FILE;
    set_error("Unable to %s \"%s%s\": a folder \"%s%s\" stands where its temporary file "
              "goes.", p.action == ACTION_CLASS ? "open file" : "write file", folder, file, folder,
              temp);
    install_add_problem();
    return 0;
  }
  if (kind != PLAT_ENTRY_FILE) return 0;
  char path[PATH_SIZE];
  long long size = 0;
  if (compose_path(path, dir->path, file, "") != 0 || plat_file_size(path, &size) != 0) return 0;
  return size;
}

/* The folders of folder (below arduino_dir) that the run makes and no
** earlier call counted: each takes a block at most. */
static unsigned count_new_folders(const char *arduino_dir, const char *folder) {
  static char counted[65536]; /* "\n"-separated, reset with each check */
  static char counted_for[PATH_SIZE];
  if (strcmp(counted_for, arduino_dir) != 0 || folder[0] == '\0') {
    copy_bounded(counted_for, sizeof counted_for, arduino_dir);
    copy_bounded(counted, sizeof counted, "\n");
  }
  unsigned n = 0;
  char line[PATH_SIZE + 3], prefix[PATH_SIZE], path[PATH_SIZE];
  for (const char *slash = strchr(folder, '/'); slash; slash = strchr(slash + 1, '/')) {
    int len = (int)(slash - folder) + 1;
    snprintf(prefix, sizeof prefix, "%.*s", len, folder);
    snprintf(line, sizeof line, "\n%s\n", prefix);
    if (strstr(counted, line)) continue;
    if (compose_path(path, arduino_dir, prefix, "") != 0 || plat_path_kind(path) != PLAT_ABSENT)
      continue;
    n++;
    append_bounded(counted, sizeof counted, line + 1);
  }
  return n;
}

/* Opens folder (below arduino_dir) into dir; false when it is missing
** (counted then as the blocks of its missing folders) or refused (a
** problem added). */
static bool open_target_folder(const char *arduino_dir, const char *folder, PlatDir *dir,
                               unsigned long block, unsigned long long *needed) {
  char path[PATH_SIZE];
  if (compose_path(path, arduino_dir, folder, "") != 0) return false;
  int opened = open_dir_within(path, arduino_dir, false, dir);
  if (opened == 0 && plat_entry_admin_owned(dir, ".") == 1 && plat_can_replace(dir, ".") != PLAT_OK) {
    install_cause = INSTALL_CAUSE_ACCESS;
    set_error("Unable to write in \"%s\": " ADMIN_LEFT_TEXT ".", folder);
    install_add_problem();
    plat_dir_close(dir);
    return false;
  }
  if (opened == 0) return true;
  if (opened < 0) {
    install_add_problem();
    return false;
  }
  *needed += block * count_new_folders(arduino_dir, folder);
  return false;
}

unsigned long long install_check_destinations(const char *arduino_dir, unsigned long block) {
  unsigned long long needed = 0, list = 0;
  char last[PATH_SIZE] = "", folder[PATH_SIZE], file[PATH_SIZE], temp[PENDING_TEMP_SIZE];
  PlatDir dir = {-1, "", nullptr};
  bool first = true, have_dir = false, jar_checked = false;
  count_new_folders(arduino_dir, ""); /* none counted yet */
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    EntryPlace p = place_entry(i);
    if (!action_folder(p, false, folder)) continue;
    if (first || strcmp(folder, last) != 0) {
      first = false;
      copy_bounded(last, sizeof last, folder);
      if (have_dir) plat_dir_close(&dir);
      have_dir = open_target_folder(arduino_dir, folder, &dir, block, &needed);
    }
    action_file(p, file);
    list += strlen(folder) + strlen(file) + 48; /* its line in the record */
    if (p.action == ACTION_CLASS) { /* the jar is counted on its own */
      if (!jar_checked && have_dir) check_target(&dir, p, folder, file, TEMP_NAME);
      jar_checked = true;
      continue;
    }
    pending_temp_name(i, temp);
    bool own_temp = p.action != ACTION_BOARDS;
    long long old = have_dir ? check_target(&dir, p, folder, file, own_temp ? temp : TEMP_NAME) : 0;
    /* the new file beside the old until its rename, and the record's copy
    ** of the old; a merged list holds the old one's other lines too */
    unsigned long long size = payload_size[i] + (p.action == ACTION_BOARDS ? old + 2 : 0);
    needed += blocks_of(size, block) + blocks_of((unsigned long long)old, block);
  }
  if (have_dir) plat_dir_close(&dir);
  return needed + 2 * blocks_of(list, block) + block; /* the list, beside its old self */
}

/* The longest path of the detected release, by a walk of the whole table
** (-1 when a location is missing). */
static int walk_longest_path(char *longest, size_t size) {
  long best = -1;
  char path[PATH_SIZE];
  longest[0] = '\0';
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    EntryPlace p = place_entry(i);
    if (p.action == ACTION_SKIP) continue;
    const char *folder = p.key ? location_lookup(p.key) : p.folder;
    if (!folder) return -1;
    path[0] = '\0';
    size_t n = action_path(p, folder, path);
    if ((long)n <= best) continue;
    best = (long)n;
    copy_bounded(longest, size, path);
  }
  return best < 0 ? 0 : (int)best;
}

/* The answer depends on the release alone (names and locations are the
** payload's), so the walk runs once per release, not on every click of
** the folder page that asks. */
static struct {
  char release[VERSION_PREFIX_SIZE];
  int length;
  char path[PATH_SIZE];
} longest_known;

int install_longest_path(char *longest, size_t size) {
  if (version_prefix_len <= 0) return -1;
  if (!longest_known.release[0] || strcmp(longest_known.release, version_prefix) != 0) {
    longest_known.length = walk_longest_path(longest_known.path, sizeof longest_known.path);
    copy_bounded(longest_known.release, sizeof longest_known.release, version_prefix);
  }
  if (longest && size) copy_bounded(longest, size, longest_known.length < 0 ? "" : longest_known.path);
  return longest_known.length;
}

int install_path_overflow(const char *arduino_dir) {
  int longest = install_longest_path(nullptr, 0);
  if (longest < 0) return -1;
  long over = (long)strlen(arduino_dir) + longest - (PATH_SIZE - 1);
  return over > 0 ? (int)over : 0;
}
