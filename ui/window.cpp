/*
** The main window and its wizard: the table of the pages, each page built
** from its row (the frame they share and the welcome page are in
** frame.cpp), and the navigation handlers, which follow the table.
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
#include "platform.h"
#include "ui_int.h"

Fl_Group *driver_page, *folder_page, *library_page, *install_page, *finish_page;

Fl_Button *driver_back, *driver_cancel, *driver_next;
Fl_Button *folder_next;
Fl_Button *install_back, *install_button, *install_cancel;

/* Delay before the driver check, long enough for the page to be drawn. */
static const double DRIVER_CHECK_DELAY = 0.02;

/* ---- the pages' table ------------------------------------------------- */

static void finish_driver_footer(void);
static void build_finish_body(void);

const WizardPage wizard_pages[PAGE_COUNT] = {
  {"welcome", nullptr, nullptr, nullptr, &welcome_page, nullptr, nullptr, nullptr,
   "Next", on_next, "Cancel", false, PAGE_DRIVER, PAGE_NONE, nullptr},
  {"driver", "Virtual Serial Driver", "Install support for USB Serial", build_driver_body,
   &driver_page, &driver_back, &driver_next, &driver_cancel, "Next", on_next, "Cancel", true,
   PAGE_FOLDER, PAGE_WELCOME, finish_driver_footer},
  {"folder", "Select Arduino Folder", "Choose Arduino location to install Tolvexkit",
   build_folder_body, &folder_page, nullptr, &folder_next, nullptr, "Next", on_next, "Cancel",
   true, PAGE_LIBRARIES, PAGE_DRIVER, update_folder_next},
  {"libraries", "Libraries to Install", "Choose additional libraries install", build_library_body,
   &library_page, nullptr, nullptr, nullptr, "Next", on_next, "Cancel", true, PAGE_INSTALL,
   PAGE_FOLDER, nullptr},
  {"install", "Copy Files To Arduino Folder", "Click install to begin", build_install_body,
   &install_page, &install_back, &install_button, &install_cancel, "Install", on_install,
   "Cancel", true, PAGE_FINISH, PAGE_LIBRARIES, build_remove_offer},
  {"finish", "Finished", install_done_text, build_finish_body, &finish_page, nullptr,
   nullptr, nullptr, "Next", nullptr, "Done", false, PAGE_NONE, PAGE_NONE, nullptr},
  {"remove", "Remove Tolvexkit", "Give the Arduino folder back as it was", build_remove_body,
   &remove_page, &remove_back, &remove_button, &remove_cancel, "Remove", on_remove, "Cancel",
   true, PAGE_REMOVED, PAGE_INSTALL, nullptr},
  {"removed", "Removed", "Tolvexkit was removed", build_removed_body, &removed_page, nullptr,
   nullptr, nullptr, "Next", nullptr, "Done", false, PAGE_NONE, PAGE_NONE, nullptr},
};

/* ---- navigation ---------------------------------------------------- */

int shown_page(void) {
  int page = wizard->find(wizard->value());
  return page < PAGE_COUNT ? page : PAGE_NONE;
}

/* The driver check runs each time the wizard arrives on the driver page,
** from the page before it or the page after it: it is armed by the page
** arrived at, so it does not depend on which pages are the driver page's
** neighbours. The install page offers Remove when the folder chosen
** holds a record, as it is on arrival. */
void go_to_page(int page) {
  if (page < 0 || page >= PAGE_COUNT) return;
  wizard->value(*wizard_pages[page].page);
  if (page == PAGE_DRIVER) Fl::add_timeout(DRIVER_CHECK_DELAY, on_driver_check);
  if (page == PAGE_INSTALL) update_remove_offer();
  if (page == PAGE_REMOVE) reset_remove_page();
}

void on_next(Fl_Widget *, void *) {
  int page = shown_page();
  if (page != PAGE_NONE) go_to_page(wizard_pages[page].next_page);
}

void on_back(Fl_Widget *, void *) {
  int page = shown_page();
  if (page != PAGE_NONE) go_to_page(wizard_pages[page].back_page);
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

/* ---- the pages, from the table ------------------------------------- */

/* The driver page's footer stays inactive until the first driver check
** has finished; its two extra buttons sit above the footer. */
static void finish_driver_footer(void) {
  driver_back->deactivate();
  driver_cancel->deactivate();
  driver_next->deactivate();
  build_driver_buttons();
}

static void build_finish_body(void) { make_picture(FL_NO_BOX, 5, 65, 490, 242, "final.png"); }

static void keep(Fl_Button **slot, Fl_Button *button) {
  if (slot) *slot = button;
}

/* Enter presses what stands in Next's place, Escape what stands in
** Cancel's. */
static void build_page(int n) {
  const WizardPage &p = wizard_pages[n];
  Fl_Group *group = begin_page();
  *p.page = group; /* the body's builder may draw on it */
  make_page_header(p.title, p.subtitle);
  if (p.build_body) p.build_body();
  make_footer_rule();
  Fl_Button *back = make_footer_button(BACK_X, "Back", on_back);
  Fl_Button *cancel = make_footer_button(CANCEL_X, p.cancel_label, on_cancel);
  Fl_Button *next = make_footer_button(NEXT_X, p.next_label, p.next_action);
  if (!p.back_active) back->deactivate();
  if (!p.next_action) next->deactivate();
  keep(p.back, back);
  keep(p.next, next);
  keep(p.cancel, cancel);
  page_default_button[n] = next;
  page_cancel_button[n] = cancel;
  if (p.after_footer) p.after_footer();
  group->end();
}

/* The welcome page is the frame's own (a program can draw it alone); its
** footer keys are found by their places. */
static Fl_Button *footer_button_at(Fl_Group *page, int x) {
  for (int i = 0; i < page->children(); i++) {
    Fl_Button *b = dynamic_cast<Fl_Button *>(page->child(i));
    if (b && b->x() == x && b->y() == BUTTON_Y) return b;
  }
  return nullptr;
}

void build_interface(void) {
  begin_main_window(on_close);
  for (int n = 0; n < PAGE_COUNT; n++) {
    if (wizard_pages[n].title) {
      build_page(n);
      continue;
    }
    build_welcome_page(on_back, wizard_pages[n].next_action, on_cancel);
    *wizard_pages[n].page = welcome_page;
    page_default_button[n] = footer_button_at(welcome_page, NEXT_X);
    page_cancel_button[n] = footer_button_at(welcome_page, CANCEL_X);
  }
  end_main_window();
  install_wizard_keys();
}

/* Centred on the work area of the screen under the pointer, where the
** program was started from; a position given on the command line
** (-geometry) still wins. */
static void centre_main_window(void) {
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h);
  main_window->position(x + (w - main_window->w()) / 2, y + (h - main_window->h()) / 2);
}

/* The title bar, taskbar and Alt+Tab show the program's own icon (on
** Windows, from its resources). The driver update takes the window as
** the parent of its dialogs; only Windows has such a parent. */
void show_main_window(int argc, char **argv) {
  centre_main_window();
#ifdef _WIN32
  void *big, *small;
  /* The window class takes the big one (else the toolkit registers the
  ** system's generic icon, dropping icons set per window); every window
  ** then gets both sizes. */
  if (plat_program_icons(&big, &small) == 0) {
    Fl_Window::default_icons((HICON)big, (HICON)small);
    main_window->icon(big);
  }
#endif
  main_window->show(argc, argv);
#ifdef _WIN32
  if (!main_window_handle) main_window_handle = (void *)fl_xid(main_window);
#endif
}
