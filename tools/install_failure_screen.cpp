/*
** install_failure_screen <arduino-folder>: the installer's window on the
** install page, running a real install into the given folder and showing
** the failure it meets, as a user without administrator rights sees it.
** tools/screenshot --install-failure prepares a folder that fails and
** captures this window into docs/install_failure.png.
*/
#include <stdio.h>

#include <FL/Fl.H>

#include "core.h"
#include "detect.h"
#include "platform.h"
#include "ui.h"

static unsigned plain_user(void) { return 1000; }

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: install_failure_screen <arduino-folder>\n");
    return 2;
  }
  plat_effective_uid = plain_user;
  build_interface();
  copy_bounded(arduino_dir, sizeof arduino_dir, argv[1]);
  if (!detect_version(arduino_dir)) {
    fprintf(stderr, "install_failure_screen: %s is no Arduino folder\n", argv[1]);
    return 1;
  }
  char *show_argv[] = {argv[0], nullptr};
  show_main_window(1, show_argv);
  wizard->value(install_page);
  on_install(install_button, nullptr);
  return Fl::run();
}
