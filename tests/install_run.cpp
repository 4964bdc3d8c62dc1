/*
** install_run: one whole install run as the install page makes it, for
** the tests that watch a run from outside (system-call traces, power
** cuts, two installers at once):
**
**   install_run FOLDER [--no-flush] [--hold-ms N] [--pause-after N]
**
** detects the release of FOLDER (ending with '/'), ticks the optional
** libraries DmxSimple, Metro and Tlc5940, then install_begin, every
** entry, install_end. --hold-ms waits N ms after install_begin (so that
** another run can meet the lock, or swap the folder). --pause-after N
** prints "paused" after the first N entries (N = the payload's count:
** after the last, before install_end) and waits for a line on its
** standard input before going on, so that a test can act at exactly that
** point of the run. Prints "installed" and exits 0, or
** prints the message and exits 1 (2 when no release is detected).
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "core.h"
#include "detect.h"
#include "install.h"

static bool ticked(const char *name) {
  return strcmp(name, "DmxSimple") == 0 || strcmp(name, "Metro") == 0 ||
         strcmp(name, "Tlc5940") == 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: install_run FOLDER [--no-flush] [--hold-ms N]\n");
    return 64;
  }
  int hold_ms = 0, pause_after = -1;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--no-flush") == 0) install_flush = false;
    if (strcmp(argv[i], "--hold-ms") == 0 && i + 1 < argc) hold_ms = atoi(argv[++i]);
    if (strcmp(argv[i], "--pause-after") == 0 && i + 1 < argc) pause_after = atoi(argv[++i]);
  }
  const char *dir = argv[1];
  if (detect_version(dir) != 1) {
    printf("no release detected in %s\n", dir);
    return 2;
  }
  library_choice = ticked;
  if (install_begin(dir) != 0) {
    printf("%s\n", last_error_text);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
  for (int i = 0; i <= PAYLOAD_COUNT; i++) {
    if (i == pause_after) {
      printf("paused\n");
      fflush(stdout);
      char line[8];
      if (!fgets(line, sizeof line, stdin)) return 3;
    }
    if (i == PAYLOAD_COUNT) break;
    if (install_entry(dir, i) < 0) {
      printf("%s\n", last_error_text);
      install_end();
      return 1;
    }
  }
  install_end();
  printf("installed\n");
  return 0;
}
