/*
** The shared buffers: the failure message, the detected release name and
** the scratch area of concat_shared. Each lives for the whole run.
*/
#include <stdarg.h>
#include <stdio.h>

#include "core.h"

char last_error_text[ERROR_TEXT_SIZE];
char version_prefix[VERSION_PREFIX_SIZE];
int version_prefix_len;
char concat_buffer[CONCAT_SIZE];

void set_error(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(last_error_text, sizeof last_error_text, fmt, ap);
  va_end(ap);
  if (n >= (int)sizeof last_error_text) drop_cut_character(last_error_text);
}

const char *get_error_text(void) { return last_error_text; }

const char *get_version_prefix(void) { return version_prefix; }
