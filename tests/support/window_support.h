/*
** The start of every window test program, written once: a display (on
** X11 the one DISPLAY names; Windows needs nothing opened), HOME pointing
** at a fresh empty folder so that the folder page finds no Arduino
** there, and the interface built. Window tests then show it and drive it
** with pointer events sent through Fl::handle, which work the same on
** both systems.
*/
#ifndef TOLVEX_WINDOW_SUPPORT_H
#define TOLVEX_WINDOW_SUPPORT_H

#include <string>

namespace support {

/* Opens the display (the program ends with a message naming itself when
** there is none, or it is unusable), sets HOME to a new empty temporary
** folder and builds the interface. Gives back the home folder. */
std::string start_window_test(const char *program);

/* Shows the built interface as the program does. */
void show_interface(const char *program);

/* Removes the home folder of start_window_test (the toolkit leaves its
** preferences there). */
void end_window_test(const std::string &home);

}  // namespace support

#endif
