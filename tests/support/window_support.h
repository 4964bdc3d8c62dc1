/*
** The start of every window test program, written once: a display (on
** X11 the one DISPLAY names; Windows needs nothing opened), HOME pointing
** at a fresh empty folder so that the folder page finds no Arduino
** there, and the interface built. Window tests then show it and drive it
** with pointer events sent through Fl::handle, which work the same on
** both systems; the few events only the system sends (a close, an
** expose) go through it.
*/
#ifndef TOLVEX_WINDOW_SUPPORT_H
#define TOLVEX_WINDOW_SUPPORT_H

#include <string>

class Fl_Button;
class Fl_Group;
class Fl_Widget;
class Fl_Window;

namespace support {

/* Opens the display (the program ends with a message naming itself when
** there is none, or it is unusable), sets HOME to a new empty temporary
** folder (on Windows TMP and TEMP to another: the system's temporary
** folder is shared by every test that runs at once), calls before_build with it when given (to set up what the
** interface finds as it is built) and builds the interface. Gives back the
** home folder. */
std::string start_window_test(const char *program,
                              void (*before_build)(const std::string &home) = nullptr);

/* Shows the built interface as the program does. */
void show_interface(const char *program);

/* The system's close button of a shown window (WM_DELETE_WINDOW through
** the X server, WM_CLOSE on Windows), as a user's click sends it. */
void send_close(Fl_Window *window);

/* An expose of the whole window, as the system sends when the window is
** uncovered. Sent to the window itself: with many test windows on one
** display, the X server would not expose a covered one. */
void send_expose(Fl_Window *window);

/* A key pressed and let go on a shown window, through the system as a
** keyboard sends it (a KeyPress and KeyRelease through the X server,
** WM_KEYDOWN and WM_KEYUP on Windows): key is the toolkit's name of a key
** that is also the system's (FL_Enter, FL_KP_Enter, FL_Escape, FL_Tab,
** FL_Up, FL_Down, ' '). With shift, as if Shift were held: false when the
** system cannot send that (Windows reads Shift from the keyboard itself). */
bool send_key(Fl_Window *window, int key, bool shift = false);

/* Where the system put the inside of a shown window, in screen
** coordinates (X: relative to the root window; Windows: the client
** area's corner). */
void window_origin(Fl_Window *window, int *x, int *y);

/* ---- finding the wizard's widgets ----------------------------------- */
/* By what they are, not by their place among a page's children, so that
** a widget added to a page, or a page added to the wizard, leaves the
** tests that only use them as they were. */

/* The button of page whose label is label; null when there is none. */
Fl_Button *page_button(Fl_Group *page, const char *label);

/* The child of page whose top left corner is at x, y; null when none. */
Fl_Widget *child_at(Fl_Group *page, int x, int y);

/* The page the wizard shows after page, or before it, in the wizard's
** order; null past either end. */
Fl_Group *page_after(Fl_Group *page);
Fl_Group *page_before(Fl_Group *page);

/* Removes the folders of start_window_test (the toolkit leaves its
** preferences in the home folder). A program that ends through exit()
** before it calls this removes them as it ends. */
void end_window_test(const std::string &home);

}  // namespace support

#endif
