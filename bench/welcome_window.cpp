/*
** welcome_window: the floor of the installer's start-up, a program that
** draws exactly the installer's first page, with the installer's own
** code (ui/frame.h), and does nothing else: no other page, no detection,
** no driver code, and no archive library (it is linked only as needed).
** bench_startup checks that its first drawing is the installer's, pixel
** for pixel.
*/
#include <stdlib.h>

#include <FL/Fl.H>

#include "frame.h"

static void quit(Fl_Widget *, void *) { exit(0); }

int main(int argc, char **argv) {
  begin_main_window(quit);
  build_welcome_page(quit, quit, quit);
  end_main_window();
  main_window->show(argc, argv);
  return Fl::run();
}
