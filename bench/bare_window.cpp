/*
** bare_window: the toolkit's own floor of start-up and memory, for
** reference: an FLTK window of the installer's size (500 x 360) with
** nothing in it, shown with the toolkit's command-line switches as the
** installer's is.
*/
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

int main(int argc, char **argv) {
  Fl_Window *window = new Fl_Window(500, 360, "Tolvexkit 1.01 Installer");
  window->end();
  window->show(argc, argv);
  return Fl::run();
}
