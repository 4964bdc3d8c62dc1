/*
** The wizard, as the program starts it: one 500 x 360 window holding the
** pages. build_interface() makes every widget in one pass; main() shows
** the window and runs the event loop. The pages' parts are in ui_int.h.
*/
#ifndef TOLVEX_UI_H
#define TOLVEX_UI_H

/* Builds the window and all its pages (not shown yet). */
void build_interface(void);

/* Shows main_window with the toolkit's command-line switches; the first
** time on Windows it keeps the native handle in main_window_handle
** (driver.h), which stays null elsewhere. */
void show_main_window(int argc, char **argv);

#endif
