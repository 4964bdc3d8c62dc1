/*
** What a highlighted or named folder is, and the line that says so: the
** folder page shows it under its list, the command line prints it.
*/
#include <stdio.h>
#include <string.h>

#include "core.h"
#include "install.h"
#include "run.h"

/* Turns a folder path as the system reports it into the page's form:
** '/' separators and a trailing '/'. -1, leaving path as it was, when it
** is empty or leaves no room in size bytes for the '/'. */
int folder_path_from_system(char *path, size_t size) {
  size_t n = strlen(path);
  if (n == 0) return -1;
  bool has_separator = path[n - 1] == '/' || path[n - 1] == '\\';
  if (!has_separator && n + 1 >= size) return -1;
  for (char *p = path; *p; p++)
    if (*p == '\\') *p = '/';
  if (!has_separator) {
    path[n] = '/';
    path[n + 1] = '\0';
  }
  return 0;
}

int examine_folder(const char *dir, FolderFacts *facts, int *overflow) {
  int found = detect_version(dir);
  classify_folder(dir, facts);
  *overflow = found ? install_path_overflow(dir) : 0;
  return found && dir[0] && *overflow <= 0;
}

/* A supported release that leaves room for the install: found, and
** what the record of an install there says. */
static void release_found_text(char *text, size_t size, int record) {
  switch (record) {
    case RECORD_PRESENT:
      snprintf(text, size, "Arduino %s found, with Tolvexkit installed: the install page "
               "offers Remove beside Install.", version_prefix);
      break;
    case RECORD_DAMAGED:
      snprintf(text, size, "Arduino %s found; its record of Tolvexkit's installation is "
               "damaged, so Remove cannot give the folder back.", version_prefix);
      break;
    case RECORD_MISSING:
      snprintf(text, size, "Arduino %s found, with Tolvexkit installed before installs kept "
               "a record: Remove cannot give this folder back.", version_prefix);
      break;
    default: snprintf(text, size, "Arduino %s found.", version_prefix); break;
  }
}

void folder_status_text(char *text, size_t size, const char *dir, const FolderFacts *facts,
                        int overflow, const char *jar, const char *release_line) {
  text[0] = '\0';
  if (!dir[0]) return; /* the drive list */
  switch (facts->kind) {
    case FOLDER_RELEASE:
      if (overflow <= 0)
        release_found_text(text, size, record_state(dir));
      else
        snprintf(text, size,
                 "Arduino %s found, but its path is %d character%s too long for the files to "
                 "install. Move the Arduino IDE to a shorter path.",
                 version_prefix, overflow, overflow == 1 ? "" : "s");
      break;
    case FOLDER_DAMAGED_JAR:
      snprintf(text, size,
               "This Arduino folder's %s is damaged or cannot be read. Reinstall the Arduino IDE.",
               jar);
      break;
    case FOLDER_OTHER_RELEASE:
      snprintf(text, size, "An Arduino folder of a release this installer does not support%s%s. "
               "Supported: %s.", release_line[0] ? ": " : "", release_line,
               supported_versions_text());
      break;
    case FOLDER_PLAIN:
      snprintf(text, size, "Not an Arduino folder: highlight the folder that holds the Arduino IDE.");
      break;
  }
}
