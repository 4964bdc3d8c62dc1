/*
** bare_window: the floor of the installer's start-up and memory, an FLTK
** window of the installer's size (500 x 360) with nothing in it, shown
** with the toolkit's command-line switches as the installer's is.
** Built with WITH_LABEL it is label_window, the same window showing one
** line of text: the toolkit's own cost of drawing text (its fonts).
*/
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

int main(int argc, char **argv) {
  Fl_Window *window = new Fl_Window(500, 360, "Tolvexkit 1.01 Installer");
#ifdef WITH_LABEL
  new Fl_Box(0, 0, 500, 360, "Tolvexkit");
#endif
  window->end();
  window->show(argc, argv);
  return Fl::run();
}
