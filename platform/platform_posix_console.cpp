/*
** POSIX stand-in, the command line's console: the streams are the
** terminal's already, whether stderr is one, and the UTC time.
*/
#include <time.h>
#include <unistd.h>

#include "platform.h"

void plat_attach_console(void) {}

int plat_stderr_is_terminal(void) { return isatty(STDERR_FILENO) ? 1 : 0; }

void plat_utc_time_text(char *buf, size_t size) {
  time_t now = time(NULL);
  struct tm utc;
  if (size == 0) return;
  buf[0] = '\0';
  if (gmtime_r(&now, &utc)) strftime(buf, size, "%Y-%m-%dT%H:%M:%SZ", &utc);
}
