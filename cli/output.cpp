/*
** Where the command line's messages go: a message to stdout, a failure's
** cause to stderr, each paragraph of a text on a line of its own, as the
** window shows them one under the other.
*/
#include <stdio.h>
#include <string.h>

#include "cli_int.h"

/* text with every run of line ends written as one. */
static void put_lines(FILE *to, const char *text) {
  const char *at = text;
  while (*at == '\n') at++;
  while (*at) {
    size_t n = strcspn(at, "\n");
    fwrite(at, 1, n, to);
    fputc('\n', to);
    at += n;
    while (*at == '\n') at++;
  }
  fflush(to);
}

void say(const char *text) { put_lines(stdout, text); }

void say_failure(const char *text) { put_lines(stderr, text); }
