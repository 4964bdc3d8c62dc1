/*
** The wizard: one 500 x 360 window holding six pages, the frame they
** share, the navigation handlers and the timeouts that run the long work.
** build_interface() makes every widget in one pass; main() shows the
** window and runs the event loop. All widgets live until the process ends.
*/
#ifndef TOLVEX_UI_H
#define TOLVEX_UI_H

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include "core.h"

/* ---- main window and wizard ---------------------------------------- */

extern Fl_Window *main_window;
extern Fl_Wizard *wizard;
extern Fl_Group *welcome_page, *driver_page, *folder_page, *library_page,
    *install_page, *finish_page;
extern png_image *header_icon;
extern void *main_window_handle;

/* Footer buttons the later pages drive. */
extern Fl_Button *driver_back, *driver_cancel, *driver_next;
extern Fl_Button *folder_next;
extern Fl_Button *install_back, *install_button, *install_cancel;

/* Builds the window and all six pages (not shown yet). */
void build_interface(void);

/* Shows main_window with the toolkit's command-line switches and keeps
** its system handle in main_window_handle (null when it has none). */
void show_main_window(int argc, char **argv);

/* An unframed text box sized to its text; centred 1 centres it on x. */
Fl_Box *make_label(int x, int y, int font, int size, int centred, const char *text);

/* The release names of the payload joined by ", " (static, <= 255 chars). */
const char *supported_versions_text(void);

void on_back(Fl_Widget *, void *);
void on_next(Fl_Widget *, void *);
void on_cancel(Fl_Widget *, void *);

/* ---- driver page ----------------------------------------------------- */

extern Fl_Box *driver_message;
extern Fl_Button *skip_driver_button, *update_driver_button;
/* The message box, made between the page header and the footer. */
void build_driver_body(void);
/* "Skip Driver Install" and "Update Driver", made after the footer. */
void build_driver_buttons(void);
void on_driver_check(void *);

#endif
