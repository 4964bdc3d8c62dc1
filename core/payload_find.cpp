/*
** Name lookup in the payload table: a plain linear scan, first match.
*/
#include <string.h>

#include "core.h"

int payload_find(const char *name) {
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (strcmp(payload_name[i], name) == 0) return i;
  return -1;
}
