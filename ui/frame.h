/*
** The frame of the wizard's pages, a library of its own (tolvex_ui_frame)
** so that a program can draw the welcome page alone, with the installer's
** own code: the main window and its wizard, labels sized to their text,
** the parts the inner pages share (header
** band, title, subtitle, icon, rules, footer buttons) and the complete
** welcome page. It needs no archive library and no driver code.
*/
#ifndef TOLVEX_UI_FRAME_H
#define TOLVEX_UI_FRAME_H

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include "core.h"
#include "detect.h"
#include "png_image.h"

extern Fl_Window *main_window;
extern Fl_Wizard *wizard;
extern Fl_Group *welcome_page;
/* The picture of the inner pages' header, decoded by the first
** make_page_header. */
extern png_image *header_icon;

enum { WINDOW_W = 500, WINDOW_H = 360, HEADER_H = 60, FOOTER_Y = 312,
       BUTTON_Y = 323, BUTTON_W = 90, BUTTON_H = 26,
       BACK_X = 160, NEXT_X = 260, CANCEL_X = 390, WELCOME_CENTRE_X = 323 };

/* main_window with its wizard begun; on_close is the window's callback. */
void begin_main_window(Fl_Callback *on_close);
void end_main_window(void);

/* An unframed text box sized to its text; centred 1 centres it on x. */
Fl_Box *make_label(int x, int y, int font, int size, int centred, const char *text);

/* A page group the size of the window, begun. */
Fl_Group *begin_page(void);
Fl_Box *make_rule(int x, int y, int w, int h);
void make_footer_rule(void);
/* A box showing the payload picture of that name; the picture has the
** box's size. */
Fl_Box *make_picture(Fl_Boxtype type, int x, int y, int w, int h, const char *picture);
void make_page_header(const char *title, const char *subtitle);
Fl_Button *make_footer_button(int x, const char *label, Fl_Callback *handler);

/* The welcome page with the handlers of its footer buttons (Back is
** inactive). */
void build_welcome_page(Fl_Callback *on_back, Fl_Callback *on_next, Fl_Callback *on_cancel);

#endif
