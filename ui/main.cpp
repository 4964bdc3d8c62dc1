/*
** The program's entry point. With options of the installer's own the
** command line does the work without a window (cli.h); otherwise it
** builds the whole interface, shows the window with the toolkit's own
** command-line switches and runs the event loop.
*/
#include <FL/Fl.H>

#include "cli.h"
#include "platform.h"
#include "ui.h"

int main(int argc, char **argv) {
  plat_quiet_missing_media();
  if (command_line_given(argc, argv)) {
    plat_attach_console();
    return command_line_run(argc, argv);
  }
  build_interface();
  show_main_window(argc, argv);
  return Fl::run();
}
