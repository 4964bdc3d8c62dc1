/*
** The program's entry point: builds the whole interface, shows the
** window with the toolkit's own command-line switches and runs the event
** loop. The installer has no options of its own.
*/
#include <FL/Fl.H>

#include "platform.h"
#include "ui.h"

int main(int argc, char **argv) {
  plat_quiet_missing_media();
  build_interface();
  show_main_window(argc, argv);
  return Fl::run();
}
