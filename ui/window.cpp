/*
** The main window and its wizard: the six pages in page order, the frame
** the inner pages share (header band, title, subtitle, icon, rules and
** the three footer buttons), the complete welcome and finish pages, the
** supported versions line, and the navigation handlers.
**
** Long work never runs in a navigation handler: on_next and on_back only
** arm a one-shot timeout, so the new page is drawn before the work blocks
** the event loop.
*/
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "detect.h"
#include "driver.h"
#include "ui.h"

Fl_Window *main_window;
Fl_Wizard *wizard;
Fl_Group *welcome_page, *driver_page, *folder_page, *library_page,
    *install_page, *finish_page;
png_image *header_icon;

Fl_Button *driver_back, *driver_cancel, *driver_next;
Fl_Button *folder_next;
Fl_Button *install_back, *install_button, *install_cancel;

enum { WINDOW_W = 500, WINDOW_H = 360, HEADER_H = 60, FOOTER_Y = 312,
       BUTTON_Y = 323, BUTTON_W = 90, BUTTON_H = 26,
       BACK_X = 160, NEXT_X = 260, CANCEL_X = 390, WELCOME_CENTRE_X = 323 };

/* Delay before the driver check, long enough for the page to be drawn. */
static const double DRIVER_CHECK_DELAY = 0.02;

/* ---- labels and the versions line ---------------------------------- */

Fl_Box *make_label(int x, int y, int font, int size, int centred, const char *text) {
  fl_font(font, size);  /* measure in the label's own font */
  float measured = (float)fl_width(text);
  if (centred == 1) x -= (int)ceilf(measured * 0.5f);
  int w = (int)(ceilf(measured) + 1.0f);
  int h = fl_height() + fl_descent();
  Fl_Box *box = new Fl_Box(FL_NO_BOX, x, y, w, h, text);
  if (centred == 0) box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  box->labelsize(size);
  box->labelfont(font);
  return box;
}

enum { VERSIONS_MAX = VERSIONS_SIZE - 1, VERSIONS_FULL = VERSIONS_SIZE - 4 };

/* Each release folder holds WINDOWS/directory_criteria.txt; the folder
** names, in payload order, are the releases the installer supports. The
** line is built afresh on every call, so every call gives the same. */
const char *supported_versions_text(void) {
  static char text[VERSIONS_SIZE];
  int len = 0;
  text[0] = '\0';
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int name_len = criteria_version_length(i);
    if (name_len < 0) continue;
    if (len != 0) {
      if (len > VERSIONS_FULL) break;
      text[len++] = ',';
      text[len++] = ' ';
    }
    for (int c = 0; c < name_len && len < VERSIONS_MAX; c++) text[len++] = payload_name[i][c];
    text[len] = '\0';
  }
  return text;
}

/* ---- navigation ---------------------------------------------------- */

void on_next(Fl_Widget *, void *) {
  if (wizard->value() == welcome_page) Fl::add_timeout(DRIVER_CHECK_DELAY, on_driver_check);
  wizard->next();
}

void on_back(Fl_Widget *, void *) {
  if (wizard->value() == folder_page) Fl::add_timeout(DRIVER_CHECK_DELAY, on_driver_check);
  wizard->prev();
}

/* Nothing is asked or rolled back: files already written stay. */
void on_cancel(Fl_Widget *, void *) { exit(0); }

int work_running, close_requested;

/* Closing the window ends the program as Cancel does. During long work
** the close is only noted: the work ends the program at its next report,
** which comes between two steps, so no file is left half-written. */
void on_close(Fl_Widget *, void *) {
  if (work_running) close_requested = 1;
  else exit(0);
}

/* ---- page frame ---------------------------------------------------- */

static Fl_Group *begin_page(void) { return new Fl_Group(0, 0, WINDOW_W, WINDOW_H); }

static Fl_Box *make_rule(int x, int y, int w, int h) {
  return new Fl_Box(FL_THIN_DOWN_BOX, x, y, w, h, nullptr);
}

static void make_footer_rule(void) { make_rule(4, FOOTER_Y, 492, 2); }

/* A box showing the payload picture of that name; the picture has the
** box's size. */
static Fl_Box *make_picture(Fl_Boxtype type, int x, int y, int w, int h, const char *picture) {
  Fl_Box *box = new Fl_Box(type, x, y, w, h, nullptr);
  box->image(new png_image(payload_find(picture)));
  return box;
}

static void make_page_header(const char *title, const char *subtitle) {
  Fl_Box *band = new Fl_Box(FL_FLAT_BOX, 0, 0, 400, HEADER_H, nullptr);
  band->color(FL_WHITE);
  make_label(10, 6, FL_HELVETICA_BOLD, 16, 0, title);
  make_label(16, 32, FL_HELVETICA, 16, 0, subtitle);
  Fl_Box *icon = new Fl_Box(FL_FLAT_BOX, 400, 0, 100, HEADER_H, nullptr);
  icon->image(header_icon);
  make_rule(0, HEADER_H, WINDOW_W, 2);
}

static Fl_Button *make_footer_button(int x, const char *label, Fl_Callback *handler) {
  Fl_Button *button = new Fl_Button(x, BUTTON_Y, BUTTON_W, BUTTON_H, label);
  if (handler) button->callback(handler);
  return button;
}

/* ---- the six pages --------------------------------------------------- */

static void build_welcome_page(void) {
  welcome_page = begin_page();
  make_picture(FL_FLAT_BOX, 0, 0, 144, FOOTER_Y, "screenshot.png");
  Fl_Box *white = new Fl_Box(FL_FLAT_BOX, 144, 0, 356, FOOTER_Y, nullptr);
  white->color(FL_WHITE);
  make_footer_rule();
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
  about->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  make_footer_button(BACK_X, "Back", on_back)->deactivate();
  make_footer_button(NEXT_X, "Next", on_next);
  make_footer_button(CANCEL_X, "Cancel", on_cancel);
  welcome_page->end();
}

static void build_driver_page(void) {
  driver_page = begin_page();
  make_page_header("Virtual Serial Driver", "Install support for USB Serial");
  build_driver_body();
  make_footer_rule();
  driver_back = make_footer_button(BACK_X, "Back", on_back);
  driver_cancel = make_footer_button(CANCEL_X, "Cancel", on_cancel);
  driver_next = make_footer_button(NEXT_X, "Next", on_next);
  /* Inactive until the first driver check has finished. */
  driver_back->deactivate();
  driver_cancel->deactivate();
  driver_next->deactivate();
  build_driver_buttons();
  driver_page->end();
}

static void build_folder_page(void) {
  folder_page = begin_page();
  make_page_header("Select Arduino Folder", "Choose Arduino location to install Tolvexkit");
  build_folder_body();
  make_footer_rule();
  make_footer_button(BACK_X, "Back", on_back);
  make_footer_button(CANCEL_X, "Cancel", on_cancel);
  folder_next = make_footer_button(NEXT_X, "Next", on_next);
  update_folder_next();
  folder_page->end();
}

static void build_library_page(void) {
  library_page = begin_page();
  make_page_header("Libraries to Install", "Choose additional libraries install");
  build_library_body();
  make_footer_rule();
  make_footer_button(BACK_X, "Back", on_back);
  make_footer_button(CANCEL_X, "Cancel", on_cancel);
  make_footer_button(NEXT_X, "Next", on_next);
  library_page->end();
}

static void build_install_page(void) {
  install_page = begin_page();
  make_page_header("Copy Files To Arduino Folder", "Click install to begin");
  make_footer_rule();
  build_install_body();
  install_back = make_footer_button(BACK_X, "Back", on_back);
  install_button = make_footer_button(NEXT_X, "Install", on_install);
  install_cancel = make_footer_button(CANCEL_X, "Cancel", on_cancel);
  install_page->end();
}

static void build_finish_page(void) {
  finish_page = begin_page();
  make_picture(FL_NO_BOX, 5, 65, 490, 242, "final.png");
  make_page_header("Finished", "All files were installed");
  make_footer_rule();
  make_footer_button(BACK_X, "Back", on_back)->deactivate();
  make_footer_button(NEXT_X, "Next", nullptr)->deactivate();
  make_footer_button(CANCEL_X, "Done", on_cancel);
  finish_page->end();
}

void build_interface(void) {
  main_window = new Fl_Window(WINDOW_W, WINDOW_H, "Tolvexkit 1.01 Installer");
  main_window->callback(on_close);
  wizard = new Fl_Wizard(0, 0, WINDOW_W, WINDOW_H);
  build_welcome_page();
  header_icon = new png_image(payload_find("tolvex_icon.png"));
  build_driver_page();
  build_folder_page();
  build_library_page();
  build_install_page();
  build_finish_page();
  wizard->end();
  main_window->end();
}

/* The driver update takes the window as the parent of its dialogs; only
** Windows has such a parent. */
void show_main_window(int argc, char **argv) {
  main_window->show(argc, argv);
#ifdef _WIN32
  if (!main_window_handle) main_window_handle = (void *)fl_xid(main_window);
#endif
}
