/*
** The way back: where the chosen folder holds the record of an install,
** the install page offers "Remove" beside Install. It leads to the Remove
** page, which says what Remove does and asks for the click on Remove
** there; the run then goes a few recorded changes per one-shot timeout,
** the bar following, and ends on the page that says it is done, naming
** the files kept because the user changed them. The driver is never
** touched, and the pages say so. A failure stays on the Remove page with
** the message, and Remove stays active: a second run completes the
** first. While a run is on, closing the window (or Escape) ends the
** program between two changes; a later Remove completes it.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Text_Display.H>

#include "install.h"
#include "run.h"
#include "ui_int.h"

Fl_Group *remove_page, *removed_page;
Fl_Button *remove_offer, *remove_back, *remove_button, *remove_cancel;
Fl_Box *remove_text, *removed_view;
Fl_Progress *remove_progress;
Fl_Text_Display *remove_error_view;
int remove_steps, remove_done;

/* Changes made between two draws of the bar. */
enum { STEPS_PER_TICK = 16, REMOVED_TEXT_SIZE = REMOVE_KEPT_SIZE + 512 };

static char removed_message[REMOVED_TEXT_SIZE];

/* ---- the offer on the install page ------------------------------------ */

static void offer_remove(Fl_Widget *, void *) { go_to_page(PAGE_REMOVE); }

void build_remove_offer(void) {
  remove_offer = new Fl_Button(REMOVE_OFFER_X, BUTTON_Y, BUTTON_W, BUTTON_H, "Remove");
  remove_offer->callback(offer_remove);
  remove_offer->hide();
}

void update_remove_offer(void) {
  if (arduino_dir[0] && record_state(arduino_dir) == RECORD_PRESENT) remove_offer->show();
  else remove_offer->hide();
}

/* Each arrival shows what Remove does, with the buttons active. */
void reset_remove_page(void) {
  if (work_running) return;
  remove_error_view->hide();
  remove_text->show();
  remove_progress->hide();
  remove_back->activate();
  remove_button->activate();
  remove_cancel->activate();
}

/* ---- the run ------------------------------------------------------------ */

static void show_remove_failure(const char *text) {
  remove_error_view->buffer()->text(text);
  remove_text->hide();
  remove_error_view->show();
  remove_back->activate();
  remove_button->activate();
  remove_cancel->activate();
  remove_page->redraw();
}

static void end_remove_run(void) {
  remove_end();
  work_running = 0;
  if (close_requested) exit(0);
}

void remove_tick(void *) {
  int result = 0;
  for (int n = 0; n < STEPS_PER_TICK && remove_done < remove_steps && result == 0; n++)
    result = remove_step(remove_done++);
  if (result == 0 && remove_done >= remove_steps) result = remove_finish() == 0 ? 1 : -1;
  remove_progress->value((float)remove_done);
  if (result == 0) {
    if (close_requested) end_remove_run();
    Fl::add_timeout(0.0, remove_tick);
    return;
  }
  end_remove_run();
  if (result < 0) {
    show_remove_failure(last_error_text);
    return;
  }
  removed_text(removed_message, sizeof removed_message);
  removed_view->label(removed_message);
  go_to_page(PAGE_REMOVED);
}

void on_remove(Fl_Widget *, void *) {
  if (work_running) return;
  remove_back->deactivate();
  remove_button->deactivate();
  remove_cancel->deactivate();
  remove_steps = remove_begin(arduino_dir);
  if (remove_steps < 0) {
    show_remove_failure(last_error_text);
    return;
  }
  work_running = 1;
  remove_done = 0;
  remove_progress->maximum((float)(remove_steps > 0 ? remove_steps : 1));
  remove_progress->value(0);
  remove_progress->show();
  remove_error_view->hide();
  remove_text->show();
  Fl::add_timeout(0.0, remove_tick);
}

/* ---- the pages' bodies ------------------------------------------------- */

static Fl_Box *make_text_box(int x, int y, int w, int h, const char *text) {
  Fl_Box *box = new Fl_Box(FL_NO_BOX, x, y, w, h, text);
  box->labelfont(FL_HELVETICA);
  box->labelsize(14);
  box->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  return box;
}

void build_remove_body(void) {
  remove_text = make_text_box(32, 76, 436, 190, remove_intro_text);
  remove_error_view = make_failure_view(32, 76, 436, 190);
  remove_progress = new Fl_Progress(32, 272, 436, 25);
  remove_progress->minimum(0);
  remove_progress->hide();
}

void build_removed_body(void) { removed_view = make_text_box(32, 76, 436, 220, ""); }
