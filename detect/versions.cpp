/*
** The releases of the payload: the entries whose names hold the criteria
** marker, named by what comes before it. A file of its own, so that what
** only lists the releases (the welcome page) needs no archive library.
*/
#include <string.h>

#include "core.h"
#include "detect.h"

int criteria_version_length(int index) {
  if (index < 0 || index > PAYLOAD_COUNT - 1) return -1;
  const char *marker = strstr(payload_name[index], RELEASE_CRITERIA);
  return marker ? (int)(marker - payload_name[index]) : -1;
}
