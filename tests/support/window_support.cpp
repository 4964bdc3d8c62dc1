/*
** The start of the window test programs (see window_support.h).
*/
#include "window_support.h"

#include <stdio.h>
#include <stdlib.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include "test_support.h"
#include "ui.h"

namespace support {

std::string start_window_test(const char *program) {
#ifdef _WIN32
  (void)program; /* nothing to open, so nothing to report */
#else
  std::string display;
  if (!get_env("DISPLAY", &display) || display.empty()) {
    fprintf(stderr, "%s needs an X display: run it under xvfb-run -a\n", program);
    exit(1);
  }
  fl_open_display(); /* exits with a message when the display is unusable */
#endif
  std::string home = make_temp_folder("tolvex_window_home");
  set_env("HOME", home);
  build_interface();
  return home;
}

void show_interface(const char *program) {
  char name[64];
  snprintf(name, sizeof name, "%s", program);
  char *argv[] = {name, nullptr};
  show_main_window(1, argv);
}

void end_window_test(const std::string &home) { remove_tree(home); }

}  // namespace support
