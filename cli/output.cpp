/*
** Where the command line's messages go: a message to stdout, a failure's
** cause to stderr, each paragraph of a text on a line of its own, as the
** window shows them one under the other; with --log every line also to
** the log, after the time it was written, with what the run did to each
** file. Progress is one line of stderr, rewritten in place, only when
** stderr is a terminal; a message first clears it.
*/
#include <stdio.h>
#include <string.h>

#include "cli_int.h"
#include "core.h"
#include "platform.h"

enum { STAMP_SIZE = 32, PROGRESS_NAME_MAX = 56, PROGRESS_LINE_SIZE = 128 };

static FILE *log_file;
static size_t progress_width; /* characters of the progress line shown, 0 for none */

/* Each paragraph of text: its bytes and length, from *at on; false at
** the end. Runs of line ends part paragraphs. */
static bool next_paragraph(const char **at, const char **start, size_t *n) {
  while (**at == '\n' || **at == '\r') (*at)++;
  if (!**at) return false;
  *start = *at;
  *n = strcspn(*at, "\r\n");
  *at += *n;
  return true;
}

static void put_lines(FILE *to, const char *text) {
  const char *at = text, *start;
  size_t n;
  while (next_paragraph(&at, &start, &n)) {
    fwrite(start, 1, n, to);
    fputc('\n', to);
  }
  fflush(to);
}

/* Each paragraph as a line of the log, after the time stamp. One write
** per line, so that lines of machines that append at once do not mix. */
void log_text(const char *text) {
  if (!log_file) return;
  char stamp[STAMP_SIZE], line[2 * ERROR_TEXT_SIZE];
  plat_utc_time_text(stamp, sizeof stamp);
  const char *at = text, *start;
  size_t n;
  while (next_paragraph(&at, &start, &n)) {
    snprintf(line, sizeof line, "%s %.*s\n", stamp, (int)n, start);
    fputs(line, log_file);
    fflush(log_file);
  }
}

int open_log(const char *path, char *error, size_t size) {
  log_file = plat_open_append(path, plat_is_admin() == 1);
  if (log_file) return 0;
  char why[ERROR_TEXT_SIZE];
  plat_error_text(plat_last_error(), why, sizeof why);
  snprintf(error, size, "Unable to open the log \"%s\"%s%s", path, why[0] ? ": " : ".", why);
  return -1;
}

void close_log(void) {
  if (log_file) fclose(log_file);
  log_file = nullptr;
}

/* ---- progress ------------------------------------------------------------ */

void end_progress(void) {
  if (!progress_width) return;
  fprintf(stderr, "\r%*s\r", (int)progress_width, "");
  fflush(stderr);
  progress_width = 0;
}

void show_progress(int done, int total, const char *name) {
  if (!plat_stderr_is_terminal()) return;
  char line[PROGRESS_LINE_SIZE];
  size_t n = strlen(name);
  const char *cut = n > PROGRESS_NAME_MAX ? "..." : "";
  if (n > PROGRESS_NAME_MAX) name += n - PROGRESS_NAME_MAX;
  while ((*name & 0xC0) == 0x80) name++; /* on a whole UTF-8 character */
  int width = snprintf(line, sizeof line, "[%d/%d] %s%s", done, total, cut, name);
  if (width < 0) return;
  /* blanks over what the longer line before left */
  int pad = progress_width > (size_t)width ? (int)progress_width - width : 0;
  fprintf(stderr, "\r%s%*s", line, pad, "");
  fflush(stderr);
  progress_width = (size_t)width + (size_t)pad;
}

/* ---- messages -------------------------------------------------------------- */

void say(const char *text) {
  end_progress();
  put_lines(stdout, text);
  log_text(text);
}

void say_failure(const char *text) {
  end_progress();
  put_lines(stderr, text);
  log_text(text);
}
