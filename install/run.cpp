/*
** A whole run, around the entries: the folder lock, the removal of the
** temporary files a killed run left, the record of what the run changes
** (record.cpp), and the check of what can be known
** before the first write (the jar can be replaced now, the disk has room,
** every path fits). The places come from the dispatcher's own plan of
** every entry (place_entry), so the check and the run never disagree.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"
#include "detect.h"
#include "install_int.h"
#include "platform.h"

InstallProblem install_problems[INSTALL_PROBLEM_MAX];
int install_problem_count;

static void *folder_lock;

/* The jar's location split into its folder (ending with '/', or empty)
** and its file name; false when the key does not resolve. */
static bool jar_place(char *folder, char *file) {
  char jar[LOCATION_VALUE_SIZE];
  if (copy_location("ARDUINO_JAR_FILE", jar) != 0) return false;
  const char *slash = strrchr(jar, '/');
  size_t n = slash ? (size_t)(slash + 1 - jar) : 0;
  copy_bounded(file, LOCATION_VALUE_SIZE, jar + n);
  jar[n] = '\0';
  copy_bounded(folder, LOCATION_VALUE_SIZE, jar);
  return true;
}

/* ---- problems ------------------------------------------------------- */

/* The bytes of the release's classes, which the new jar holds. */
static unsigned long long classes_bytes(void) {
  unsigned long long n = 0;
  const char *prefix = concat_shared(get_version_prefix(), RELEASE_WINDOWS);
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (skip_prefix(payload_name[i], prefix) && ends_with(payload_name[i], ".class"))
      n += payload_size[i];
  return n;
}

/* Records the message now in last_error_text as a problem of its cause. */
void install_add_problem(void) {
  if (install_problem_count >= INSTALL_PROBLEM_MAX) return;
  for (int i = 0; i < install_problem_count; i++) /* a link above many files: once */
    if (strcmp(install_problems[i].text, last_error_text) == 0) return;
  InstallProblem *p = &install_problems[install_problem_count++];
  p->cause = install_cause;
  copy_bounded(p->text, sizeof p->text, last_error_text);
}

/* Every path of the run fits the system's limit. */
static void check_lengths(const char *arduino_dir) {
  char rel[PATH_SIZE];
  int over = install_path_overflow(arduino_dir);
  if (over == 0) return;
  if (over < 0) {
    set_error("Unable to find the install locations of \"%s\" in its locations.txt.",
              version_prefix);
  } else {
    install_longest_path(rel, sizeof rel);
    install_cause = INSTALL_CAUSE_TOO_LONG;
    set_error("Unable to write file \"%s\": " TOO_LONG_TEXT ".", rel, PATH_SIZE - 1);
  }
  install_add_problem();
}

/* The jar can be replaced now (on Windows: no program holds it open
** without delete sharing), and the disk has room for the run. */
static void check_jar_and_space(const char *arduino_dir) {
  char folder[LOCATION_VALUE_SIZE], file[LOCATION_VALUE_SIZE], dir_path[PATH_SIZE];
  if (!jar_place(folder, file)) {
    install_add_problem();
    return;
  }
  long long jar_size = 0;
  PlatDir dir;
  compose_path(dir_path, arduino_dir, folder, "");
  if (open_dir_within(dir_path, arduino_dir, false, &dir) == 0) {
    if (plat_entry_kind(&dir, file) == PLAT_ENTRY_FILE) {
      char jar[PATH_SIZE];
      compose_path(jar, dir_path, file, "");
      plat_file_size(jar, &jar_size);
      if (plat_can_replace(&dir, file) != PLAT_OK) {
        const char *why = system_reason();
        set_error("Unable to replace \"%s%s\"%s", folder, file, why);
        install_add_problem();
      }
    }
    plat_dir_close(&dir);
  }
  unsigned long long free_bytes = 0;
  unsigned long block = 4096;
  if (open_dir_within(arduino_dir, arduino_dir, false, &dir) != 0) return;
  plat_block_size(&dir, &block);
  unsigned long long needed = install_check_destinations(arduino_dir, block);
  /* the new jar (the old one and every class at most) beside the old,
  ** and the record's copy of the old */
  unsigned long long jar = jar_size > 0 ? (unsigned long long)jar_size : 0;
  needed += (jar + classes_bytes() + block - 1) / block * block + (jar + block - 1) / block * block;
  if (plat_free_space(&dir, &free_bytes) == PLAT_OK && free_bytes < needed) {
    install_cause = INSTALL_CAUSE_NO_SPACE;
    set_error("Not enough free space on the disk of \"%s\": the installation needs %llu KB, "
              "%llu KB are free.", arduino_dir, (needed + 1023) / 1024, free_bytes / 1024);
    install_add_problem();
  }
  plat_dir_close(&dir);
}

int install_release_criteria = -1;

/* The folder still holds the release detected: the jar, read through the
** run's own opening of the folder, passes that release's jar tests. A
** jar that cannot be read is the other checks' to name. */
static void check_release(const char *arduino_dir) {
  char folder[LOCATION_VALUE_SIZE], file[LOCATION_VALUE_SIZE], dir_path[PATH_SIZE];
  if (install_release_criteria < 0 || !jar_place(folder, file)) return;
  PlatDir dir;
  compose_path(dir_path, arduino_dir, folder, "");
  if (open_dir_within(dir_path, arduino_dir, false, &dir) != 0) return;
  char *bytes = nullptr;
  size_t size = 0;
  int read = plat_read_whole(&dir, file, install_confined, &bytes, &size, nullptr, nullptr);
  plat_dir_close(&dir);
  if (read != PLAT_OK) return;
  if (!release_jar(bytes, size)) {
    set_error("\"%s\" no longer holds the Arduino %s detected: its \"%s%s\" is another "
              "release's. Choose the folder again.", arduino_dir, version_prefix, folder, file);
    install_add_problem();
  }
  free(bytes);
}

bool release_jar(const char *bytes, size_t size) {
  if (install_release_criteria < 0) return true;
  char folder[LOCATION_VALUE_SIZE], file[LOCATION_VALUE_SIZE], jar[2 * LOCATION_VALUE_SIZE];
  if (!jar_place(folder, file)) return true;
  snprintf(jar, sizeof jar, "%s%s", folder, file);
  return criteria_jar_match(install_release_criteria, jar, bytes, size) == 1;
}

/* ---- the lock ------------------------------------------------------- */

int take_folder_lock(const char *arduino_dir) {
  PlatDir dir;
  if (hold_base(arduino_dir) != 0 ||
      open_dir_within(arduino_dir, arduino_dir, false, &dir) != 0) {
    set_error("Directory \"%s\" does not exist!", arduino_dir);
    release_base();
    return -1;
  }
  int locked = plat_lock_folder(&dir, LOCK_NAME, &folder_lock);
  int kind = locked == PLAT_OK ? PLAT_ENTRY_FILE : plat_entry_kind(&dir, LOCK_NAME);
  bool admins = locked == PLAT_ERR_SYSTEM && plat_entry_admin_owned(&dir, LOCK_NAME) == 1;
  plat_dir_close(&dir);
  if (locked == PLAT_OK) return 0;
  folder_lock = nullptr;
  if (locked == PLAT_ERR_BUSY) {
    install_cause = INSTALL_CAUSE_BUSY;
    set_error("Another installation is working on \"%s\".", arduino_dir);
  } else if (locked == PLAT_ERR_LINK || locked == PLAT_ERR_NOT_FILE) {
    if (locked == PLAT_ERR_LINK || kind == PLAT_ENTRY_FILE || kind < 0) kind = PLAT_ENTRY_LINK;
    set_kind_error("lock", kind, "", LOCK_NAME);
  } else if (admins) {
    install_cause = INSTALL_CAUSE_ACCESS;
    set_error("Unable to write file \"%s\": " ADMIN_LEFT_TEXT ".", LOCK_NAME);
  } else {
    const char *why = system_reason();
    set_error("Unable to write file \"%s\"%s", LOCK_NAME, why);
  }
  release_base();
  return -1;
}

int install_begin(const char *arduino_dir) {
  install_problem_count = 0;
  install_cause = INSTALL_CAUSE_OTHER;
  antivirus_hint = 0;
  install_confined = plat_is_admin() == 1;
  discard_jar_changes();
  if (take_folder_lock(arduino_dir) != 0) {
    install_add_problem();
    return -1;
  }
  int criteria = -1;
  install_release_criteria = detect_finding(&criteria, nullptr) == FOUND_RELEASE ? criteria : -1;
  remove_leftover_temps(arduino_dir);
  check_release(arduino_dir);
  check_lengths(arduino_dir);
  check_jar_and_space(arduino_dir);
  /* The record goes first, so that whatever the run does is in it. */
  if (install_problem_count == 0 && record_prepare(arduino_dir) != 0) install_add_problem();
  if (install_problem_count == 0) {
    begin_batch(arduino_dir);
    return 0;
  }
  copy_bounded(last_error_text, ERROR_TEXT_SIZE, install_problems[0].text);
  install_cause = install_problems[0].cause;
  install_end();
  return -1;
}

void release_folder_lock(void) {
  plat_unlock_folder(folder_lock);
  folder_lock = nullptr;
  release_base();
}

void install_end(void) {
  install_release_criteria = -1;
  flush_written_folders();
  record_complete();
  end_batch();
  release_folder_lock();
}
