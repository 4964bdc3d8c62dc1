/*
** The install page: "Install" starts a chain of one-shot timeouts that
** hands every payload entry, in table order, to the install dispatcher,
** so the progress bar and the file name are drawn between entries. The
** run is paced by elapsed time, not by counting timer calls: entry k is
** due k / PAYLOAD_COUNT seconds after the start, and each timer call
** installs every entry whose turn has come, then re-arms itself. A run
** takes about one second whether the system's timers are exact or fire
** only every 15 ms. The first failure stops the chain and shows the
** dispatcher's message with advice in a scrollable text area, so every
** line of it can be read, with the advice its cause calls for; Install
** stays active, and a second run finishes what the first began. Before
** the first entry the run takes the folder's lock and checks what it can
** know in advance; the problems found are listed and nothing is written.
** After the last entry the wizard moves on to the finish page. While a
** run is on, closing the window (or Escape) waits for it to end, then
** ends the program. Nothing is undone.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

#include <FL/Fl.H>
#include <FL/Fl_Text_Display.H>

#include "install.h"
#include "run.h"
#include "ui_int.h"

Fl_Box *install_caption, *install_status;
Fl_Progress *install_progress;
Fl_Text_Display *install_error_view;
int install_index;
double install_start;

static const double FIRST_STEP_DELAY = 0.01, FAILURE_DELAY = 0.1;

static double steady_seconds(void) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
static void toolkit_timeout(double seconds, Fl_Timeout_Handler handler) {
  Fl::add_timeout(seconds, handler);
}
double (*install_clock)(void) = steady_seconds;
void (*install_add_timeout)(double, Fl_Timeout_Handler) = toolkit_timeout;
int (*install_dispatch)(const char *, int) = install_entry;
int (*install_run_begin)(const char *) = install_begin;
void (*install_run_end)(void) = install_end;

/* When entry k (k = PAYLOAD_COUNT: the finish page) is due; the delays of
** a whole run add up to one second. */
static double due_time(int k) {
  return PAYLOAD_COUNT > 0 ? install_start + (double)k / PAYLOAD_COUNT : install_start;
}

static const char *display_name(const char *name) {
  const char *slash = strrchr(name, '/');
  return slash ? slash + 1 : name;
}

/* The run is over: the lock goes, and a close asked for meanwhile ends
** the program now. */
static void end_run(void) {
  install_run_end();
  work_running = 0;
  if (close_requested) exit(0);
}

void install_done(void *) {
  end_run();
  on_next(nullptr, nullptr);
  install_progress->value(0);
}

/* Shows text in place of the status; Install and Cancel are active, so
** the user can fix the cause and try again. */
static void show_failure(const char *text) {
  install_button->activate();
  install_cancel->activate();
  install_caption->label("ERROR !!!");
  install_error_view->buffer()->text(text);
  install_status->hide();
  install_error_view->show();
}

void install_failed(void *) {
  end_run();
  show_failure(install_error_text());
}

/* Installs every entry whose turn has come, from install_index on, then
** re-arms itself for the next one's turn (or the finish page's). */
void install_step(void *) {
  if (install_index < 0 || install_index >= PAYLOAD_COUNT) {
    install_done(nullptr);
    return;
  }
  while (install_index < PAYLOAD_COUNT && due_time(install_index) <= install_clock()) {
    install_status->label(display_name(payload_name[install_index]));
    if (install_dispatch(arduino_dir, install_index) < 0) {
      install_add_timeout(FAILURE_DELAY, install_failed);
      return;
    }
    install_index++;
    install_progress->value((float)install_index);
  }
  double wait = due_time(install_index) - install_clock();
  install_add_timeout(wait > 0 ? wait : 0, install_index < PAYLOAD_COUNT ? install_step
                                                                          : install_done);
}

void on_install(Fl_Widget *, void *) {
  install_button->deactivate();
  install_back->deactivate();
  install_cancel->deactivate();
  if (install_run_begin(arduino_dir) != 0) {
    install_progress->value(0);
    install_back->activate(); /* nothing was written: another folder may do */
    show_failure(install_problems_text());
    return;
  }
  work_running = 1;
  install_index = 0;
  install_progress->value(0);
  install_caption->label("Files to be installed:");
  install_error_view->hide();
  install_status->show();
  install_start = install_clock() + FIRST_STEP_DELAY;
  install_add_timeout(FIRST_STEP_DELAY, install_step);
}

void build_install_body(void) {
  install_caption = make_label(64, 80, FL_HELVETICA, 16, 0, "Files to be installed:............");
  install_caption->label("Click Install to begin");
  install_progress = new Fl_Progress(64, 105, 372, 25);
  install_progress->minimum(0);
  install_progress->maximum((float)PAYLOAD_COUNT);
  install_progress->value(0);
  install_status = new Fl_Box(FL_NO_BOX, 64, 136, 372, 160, "");
  install_status->labelfont(FL_HELVETICA);
  install_status->labelsize(12);
  install_status->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  /* In the status box's place: a failure text needs more lines than fit. */
  install_error_view = make_failure_view(64, 136, 372, 160);
}

Fl_Text_Display *make_failure_view(int x, int y, int w, int h) {
  Fl_Text_Display *view = new Fl_Text_Display(x, y, w, h);
  view->buffer(new Fl_Text_Buffer());
  view->box(FL_FLAT_BOX);
  view->color(FL_BACKGROUND_COLOR);
  view->textfont(FL_HELVETICA);
  view->textsize(12);
  view->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  view->hide();
  return view;
}
