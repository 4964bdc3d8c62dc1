/*
** The main window and its wizard: the six pages in page order (the
** frame they share and the welcome page are in frame.cpp), the complete
** finish page, and the navigation handlers.
**
** Long work never runs in a navigation handler: on_next and on_back only
** arm a one-shot timeout, so the new page is drawn before the work blocks
** the event loop.
*/
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include "driver.h"
#include "ui_int.h"

Fl_Group *driver_page, *folder_page, *library_page, *install_page, *finish_page;

Fl_Button *driver_back, *driver_cancel, *driver_next;
Fl_Button *folder_next;
Fl_Button *install_back, *install_button, *install_cancel;

/* Delay before the driver check, long enough for the page to be drawn. */
static const double DRIVER_CHECK_DELAY = 0.02;

/* ---- navigation ---------------------------------------------------- */

/* The driver check runs each time the wizard arrives on the driver page,
** from the page before it or the page after it: it is armed by the page
** arrived at, so it does not depend on which pages are the driver page's
** neighbours. */
static void arm_driver_check_on_arrival(void) {
  if (wizard->value() == driver_page) Fl::add_timeout(DRIVER_CHECK_DELAY, on_driver_check);
}

void on_next(Fl_Widget *, void *) {
  wizard->next();
  arm_driver_check_on_arrival();
}

void on_back(Fl_Widget *, void *) {
  wizard->prev();
  arm_driver_check_on_arrival();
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

/* ---- the keys' buttons ------------------------------------------------ */

/* The button of a page at a footer place (Next's or Cancel's), whatever its
** label. */
static Fl_Button *footer_button_at(Fl_Group *page, int x) {
  for (int i = 0; i < page->children(); i++) {
    Fl_Button *b = dynamic_cast<Fl_Button *>(page->child(i));
    if (b && b->x() == x && b->y() == BUTTON_Y) return b;
  }
  return nullptr;
}

/* Enter presses what stands in Next's place, Escape what stands in
** Cancel's: the same places on every page. */
static void find_page_keys(void) {
  for (int i = 0; i < PAGE_COUNT && i < wizard->children(); i++) {
    Fl_Group *page = wizard->child(i)->as_group();
    page_default_button[i] = footer_button_at(page, NEXT_X);
    page_cancel_button[i] = footer_button_at(page, CANCEL_X);
  }
}

/* ---- the six pages --------------------------------------------------- */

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
  begin_main_window(on_close);
  build_welcome_page(on_back, on_next, on_cancel);
  build_driver_page();
  build_folder_page();
  build_library_page();
  build_install_page();
  build_finish_page();
  end_main_window();
  find_page_keys();
  install_wizard_keys();
}

/* The driver update takes the window as the parent of its dialogs; only
** Windows has such a parent. */
void show_main_window(int argc, char **argv) {
  main_window->show(argc, argv);
#ifdef _WIN32
  if (!main_window_handle) main_window_handle = (void *)fl_xid(main_window);
#endif
}
