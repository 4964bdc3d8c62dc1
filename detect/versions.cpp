/*
** The releases of the payload: the entries whose names hold the criteria
** marker, named by what comes before it, and the line that lists them. A
** file of its own, so that what only lists the releases (the welcome page,
** the command line's messages) needs no archive library.
*/
#include <string.h>

#include "core.h"
#include "detect.h"

int criteria_version_length(int index) {
  if (index < 0 || index > PAYLOAD_COUNT - 1) return -1;
  const char *marker = strstr(payload_name[index], RELEASE_CRITERIA);
  return marker ? (int)(marker - payload_name[index]) : -1;
}

enum { VERSIONS_MAX = VERSIONS_SIZE - 1, VERSIONS_FULL = VERSIONS_SIZE - 4 };

/* Each release folder holds WINDOWS/directory_criteria.txt; the folder
** names, in payload order, are the releases the installer supports. The
** line is built afresh on every call, so every call gives the same. */
const char *supported_versions_text(void) {
  static char text[VERSIONS_SIZE];
  int len = 0;
  text[0] = '\0';
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int name_len = criteria_version_length(i);
    if (name_len < 0) continue;
    if (len != 0) {
      if (len > VERSIONS_FULL) break;
      text[len++] = ',';
      text[len++] = ' ';
    }
    for (int c = 0; c < name_len && len < VERSIONS_MAX; c++) text[len++] = payload_name[i][c];
    text[len] = '\0';
  }
  return text;
}
