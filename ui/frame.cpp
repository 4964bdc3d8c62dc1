/*
** The wizard's frame (frame.h): the main window and its wizard, labels
** sized to their text, the parts the inner pages share, and the welcome
** page.
*/
#include <math.h>

#include <FL/fl_draw.H>

#include "detect.h"
#include "frame.h"

// Builds the window, the wizard and the page parts through FLTK's current group: a constructed
// group stays open and adopts each widget made after it, until its end() reopens its parent. So
// begin_main_window comes first, then the pages, then end_main_window. Children draw in the order
// they were made, so backgrounds precede what lies on them.
Fl_Window *main_window;
Fl_Wizard *wizard;
Fl_Group *welcome_page;
png_image *header_icon;

void begin_main_window(Fl_Callback *on_close) {
  main_window = new Fl_Window(WINDOW_W, WINDOW_H, "Tolvexkit 1.01 Installer");
  main_window->callback(on_close);
  wizard = new Fl_Wizard(0, 0, WINDOW_W, WINDOW_H);
}

void end_main_window(void) {
  // Inner group first: each end() makes that group's parent the current one.
  wizard->end();
  main_window->end();
}

/* ---- labels ------------------------------------------------------- */

Fl_Box *make_label(int x, int y, int font, int size, int centred, const char *text) {
  fl_font(font, size);  /* measure in the label's own font */
  float measured = (float)fl_width(text);
  // A measured width of 101.2 centred on 323 moves x left by 51, to 272; the box is then 103 wide.
  if (centred == 1) x -= (int)ceilf(measured * 0.5f);
  int w = (int)(ceilf(measured) + 1.0f);
  int h = fl_height() + fl_descent();
  // The box keeps the text pointer, not a copy, so text must outlive it. The size is fixed here: a
  // caller that changes the label later must pass its widest text first, as build_install_body
  // does.
  Fl_Box *box = new Fl_Box(FL_NO_BOX, x, y, w, h, text);
  if (centred == 0) box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  box->labelsize(size);
  box->labelfont(font);
  return box;
}

/* ---- page frame ---------------------------------------------------- */

Fl_Group *begin_page(void) { return new Fl_Group(0, 0, WINDOW_W, WINDOW_H); }

Fl_Box *make_rule(int x, int y, int w, int h) {
  return new Fl_Box(FL_THIN_DOWN_BOX, x, y, w, h, nullptr);
}

void make_footer_rule(void) { make_rule(4, FOOTER_Y, 492, 2); }

Fl_Box *make_picture(Fl_Boxtype type, int x, int y, int w, int h, const char *picture) {
  Fl_Box *box = new Fl_Box(type, x, y, w, h, nullptr);
  // The box only points to the image, which must live as long as the box does.
  box->image(new png_image(payload_find(picture)));
  return box;
}

void make_page_header(const char *title, const char *subtitle) {
  /* Decoded by the first header that shows it: no page needs another
  ** built before it. */
  if (!header_icon) header_icon = new png_image(payload_find("tolvex_icon.png"));
  Fl_Box *band = new Fl_Box(FL_FLAT_BOX, 0, 0, 400, HEADER_H, nullptr);
  band->color(FL_WHITE);
  make_label(10, 6, FL_HELVETICA_BOLD, 16, 0, title);
  make_label(16, 32, FL_HELVETICA, 16, 0, subtitle);
  Fl_Box *icon = new Fl_Box(FL_FLAT_BOX, 400, 0, 100, HEADER_H, nullptr);
  icon->image(header_icon);
  make_rule(0, HEADER_H, WINDOW_W, 2);
}

Fl_Button *make_footer_button(int x, const char *label, Fl_Callback *handler) {
  Fl_Button *button = new Fl_Button(x, BUTTON_Y, BUTTON_W, BUTTON_H, label);
  // Without a handler the button keeps the toolkit's default callback.
  if (handler) button->callback(handler);
  return button;
}

/* ---- the welcome page ------------------------------------------------ */

void build_welcome_page(Fl_Callback *on_back, Fl_Callback *on_next, Fl_Callback *on_cancel) {
  welcome_page = begin_page();
  make_picture(FL_FLAT_BOX, 0, 0, 144, FOOTER_Y, "screenshot.png");
  Fl_Box *white = new Fl_Box(FL_FLAT_BOX, 144, 0, 356, FOOTER_Y, nullptr);
  white->color(FL_WHITE);
  make_footer_rule();
  // Made after the white panel so that it draws over the panel's left edge. It ends at 146, and
  // midway from there to 500 is 323, WELCOME_CENTRE_X.
  make_rule(144, 0, 2, FOOTER_Y);
  make_label(WELCOME_CENTRE_X, 6, FL_HELVETICA_BOLD, 30, 1, "Tolvexkit");
  make_label(WELCOME_CENTRE_X, 48, FL_HELVETICA, 12, 1, "Version 1.01");
  make_picture(FL_THIN_DOWN_BOX, 162, 76, 320, 113, "tolvex_main.png");
  make_label(WELCOME_CENTRE_X, 196, FL_HELVETICA, 12, 1, "for Arduino");
  make_label(WELCOME_CENTRE_X, 212, FL_HELVETICA, 12, 1, supported_versions_text());
  Fl_Box *about = new Fl_Box(FL_NO_BOX, 176, 244, 292, 130,
                             "This installer adds files to your Arduino software so you can "
                             "build and run sketches on Tolvex.");
  about->labelfont(FL_HELVETICA);
  about->labelsize(14);
  // Wraps within the fixed box, which make_label's single-line sizing cannot do.
  about->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  make_footer_button(BACK_X, "Back", on_back)->deactivate();
  make_footer_button(NEXT_X, "Next", on_next);
  make_footer_button(CANCEL_X, "Cancel", on_cancel);
  // Closes the page, so that the next one becomes its sibling in the wizard, not its child.
  welcome_page->end();
}
