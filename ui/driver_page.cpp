/*
** The driver page: whether the payload's USB serial INF is installed,
** found out once per run, and what fits the outcome:
**
**   Installed   "Next" goes on; "Update Driver" (active for an
**               administrator) updates the devices and shows the count;
**   Install     an administrator installs with "Next" (retried by pressing
**               it again after a failure) or skips;
**   No rights   "Next" stays inactive; skip, back or cancel;
**   Built in    (Windows 10 and later, when its own driver serves every
**               identifier of the INF) nothing to install: "Next" goes on,
**               no extra button;
**   Refused     (Windows 8 and 8.1, or any that installs only signed
**               packages and has no driver of its own for the boards) the
**               unsigned INF cannot be installed, whatever the rights: the
**               page says so before any copy, "Next" goes on without the
**               driver, no retry, no extra button;
**   Serial ports (POSIX without the emulated Windows) the kernel has the
**               driver: the page says who may open the ports and how to
**               get the right (serial_ports_text.cpp); "Next" always
**               active, no extra button, no administrator check.
**
** on_driver_check is the timeout armed each time the page is entered: the
** first time it runs the check (all buttons inactive meanwhile), every
** time it applies the outcome again.
**
** The check, the installation and the device update can take minutes.
** While one runs, every button of the page is inactive, the two extra
** buttons give their row to a progress bar saying how far the work has
** come, and the driver's progress reports (a few a second) let the event
** loop draw the window. A close of the window meanwhile ends the program
** at the next report, between two steps of the work. Nothing that fires
** during a report re-enters the page's work: the check waits until the
** work has ended, and a button's work first applies a pending check.
*/
#include <stdio.h>
#include <stdlib.h>

#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include "driver.h"
#include "platform.h"
#include "run.h"
#include "ui_int.h"

Fl_Box *driver_message;
Fl_Button *skip_driver_button, *update_driver_button;
Fl_Progress *driver_progress;
Fl_Text_Display *driver_error_view;
int driver_checked, driver_ok, driver_built_in, driver_refused;

enum { UPDATE_TEXT_SIZE = 1024, PROGRESS_TEXT_SIZE = 128, COUNT_TEXT_SIZE = 32 };
/* After this long a check that fell due during the work looks again. */
static const double DRIVER_RECHECK_DELAY = 0.02;

static const Fl_Align ALIGN_MESSAGE = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;
static const Fl_Align ALIGN_CENTRED = FL_ALIGN_INSIDE | FL_ALIGN_WRAP;

static bool serial_ports_system(void) { return plat_driver_system() == PLAT_DRIVER_SERIAL_PORTS; }

/* The serial ports' text, computed afresh at each entry. */
static char serial_text[SERIAL_TEXT_SIZE];

static void fill_serial_text(void) {
  PlatSerialAccess access;
  if (plat_serial_access(&access) != 0) access = PlatSerialAccess{};
  serial_ports_text(&access, serial_text, sizeof serial_text);
}

/* The message box as the Windows outcomes have it, or as the serial
** ports' page has it: there it takes the rows of the extra buttons too
** (none is shown there), with a smaller text. */
static void shape_message_box(bool serial) {
  if (serial) driver_message->resize(SERIAL_BOX_X, SERIAL_BOX_Y, SERIAL_BOX_W, SERIAL_BOX_H);
  else driver_message->resize(32, 92, 436, 152);
  driver_message->labelsize(serial ? SERIAL_TEXT_SIZE_PT : FL_NORMAL_SIZE);
}

/* On a system whose kernel has the driver the text is there from the
** start: nothing is checked there that could take time. */
void build_driver_body(void) {
  driver_message = new Fl_Box(FL_THIN_DOWN_BOX, 32, 92, 436, 152, driver_checking_text);
  driver_message->color(FL_WHITE);
  driver_message->align(ALIGN_MESSAGE);
  if (!serial_ports_system()) return;
  shape_message_box(true);
  fill_serial_text();
  driver_message->label(serial_text);
}

static Fl_Button *make_hidden_button(int x, int w, const char *label, Fl_Callback *handler) {
  Fl_Button *button = new Fl_Button(x, DRIVER_BUTTON_Y, w, DRIVER_BUTTON_H, label);
  button->callback(handler);
  button->deactivate();
  button->hide();
  return button;
}

void build_driver_buttons(void) {
  skip_driver_button = make_hidden_button(SKIP_DRIVER_X, SKIP_DRIVER_W, "Skip Driver Install", on_skip_driver);
  update_driver_button = make_hidden_button(UPDATE_DRIVER_X, UPDATE_DRIVER_W, "Update Driver", on_update_driver);
  driver_progress = new Fl_Progress(32, DRIVER_BUTTON_Y, 436, DRIVER_BUTTON_H, nullptr);
  driver_progress->color(FL_WHITE, fl_rgb_color(150, 190, 235));
  driver_progress->hide();
  /* In the message box's place for a failure: a long path has no blank
  ** to wrap at, so the text wraps anywhere and scrolls. */
  driver_error_view = new Fl_Text_Display(32, 92, 436, 152);
  driver_error_view->buffer(new Fl_Text_Buffer());
  driver_error_view->box(FL_THIN_DOWN_BOX);
  driver_error_view->color(FL_WHITE);
  driver_error_view->textfont(FL_HELVETICA);
  driver_error_view->textsize(FL_NORMAL_SIZE);
  driver_error_view->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  driver_error_view->hide();
  /* Nothing on the serial ports' page waits for a check. */
  if (serial_ports_system()) {
    driver_next->activate();
    driver_back->activate();
    driver_cancel->activate();
  }
}

/* ---- long work --------------------------------------------------------- */

/* n with a comma between groups of three digits: 1,530. */
static void format_count(char *out, size_t size, long n) {
  char digits[COUNT_TEXT_SIZE];
  int len = snprintf(digits, sizeof digits, "%ld", n < 0 ? 0 : n);
  size_t at = 0;
  for (int i = 0; i < len && at + 1 < size; i++) {
    if (i > 0 && (len - i) % 3 == 0 && at + 2 < size) out[at++] = ',';
    out[at++] = digits[i];
  }
  out[at] = '\0';
}

static void format_progress(char *out, size_t size, int stage, long done, long total) {
  char done_text[COUNT_TEXT_SIZE], total_text[COUNT_TEXT_SIZE];
  format_count(done_text, sizeof done_text, done);
  format_count(total_text, sizeof total_text, total);
  switch (stage) {
    case DRIVER_CHECKING_INFS:
      if (total <= 0) snprintf(out, size, "Listing the installed INF files");
      else snprintf(out, size, "Checked %s of %s installed INF files", done_text, total_text);
      break;
    case DRIVER_COPYING_INF:
      snprintf(out, size, "Copying the INF file into the system's INF store");
      break;
    case DRIVER_UPDATING_DEVICES:
      snprintf(out, size, "Updating the connected devices");
      break;
    case DRIVER_WALKING_DEVICES:
      snprintf(out, size, "Checked %s devices for reinstallation", done_text);
      break;
    default:
      snprintf(out, size, "Working");
  }
}

/* The bar's label: a buffer that lives as long as the bar. */
static char progress_text[PROGRESS_TEXT_SIZE];

/* The driver's progress hook: shows the report and lets the event loop
** draw and take a close, which ends the program here, between two steps. */
void show_driver_progress(int stage, long done, long total) {
  format_progress(progress_text, sizeof progress_text, stage, done, total);
  driver_progress->label(progress_text);
  driver_progress->maximum(total > 0 ? (float)total : 0.0f);
  driver_progress->value(total > 0 ? (float)done : 0.0f);
  driver_progress->redraw();
  Fl::check();
  if (close_requested) exit(0);
}

enum { PAGE_BUTTONS = 5, FIRST_EXTRA_BUTTON = 3 };

/* The page's buttons: the footer's three, then the two extra ones. */
static Fl_Widget **page_buttons(void) {
  static Fl_Widget *buttons[PAGE_BUTTONS];
  buttons[0] = driver_back;
  buttons[1] = driver_cancel;
  buttons[2] = driver_next;
  buttons[3] = skip_driver_button;
  buttons[4] = update_driver_button;
  return buttons;
}

/* The buttons' states before the work. */
static bool was_active[PAGE_BUTTONS], was_visible[PAGE_BUTTONS];

/* Every button inactive, the extra ones' row given to the bar, drawn now. */
static void begin_long_work(int stage, long total) {
  Fl_Widget **buttons = page_buttons();
  for (int i = 0; i < PAGE_BUTTONS; i++) {
    was_active[i] = buttons[i]->active() != 0;
    was_visible[i] = buttons[i]->visible() != 0;
    buttons[i]->deactivate();
    if (i >= FIRST_EXTRA_BUTTON) buttons[i]->hide();
  }
  driver_progress->show();
  work_running = 1;
  driver_progress_hook = show_driver_progress;
  show_driver_progress(stage, 0, total);
}

/* The buttons as they were; a close noted during the last step ends the
** program now. */
static void end_long_work(void) {
  driver_progress_hook = nullptr;
  work_running = 0;
  if (close_requested) exit(0);
  driver_progress->hide();
  Fl_Widget **buttons = page_buttons();
  for (int i = 0; i < PAGE_BUTTONS; i++) {
    if (was_active[i]) buttons[i]->activate();
    if (was_visible[i]) buttons[i]->show();
  }
  driver_page->redraw();
}

static void activate_footer(void) {
  driver_next->activate();
  driver_back->activate();
  driver_cancel->activate();
}

/* The message box shows text; the failure view is put away. */
static void show_message(const char *text) {
  driver_error_view->hide();
  driver_message->show();
  driver_message->label(text);
}

/* A failure's text in the view that wraps anywhere and scrolls. The box
** keeps it as its label too, hidden behind the view. */
static void show_failure(const char *text) {
  driver_message->copy_label(text);
  driver_message->hide();
  driver_error_view->buffer()->text(text);
  driver_error_view->scroll(0, 0);
  driver_error_view->show();
}

static void show_built_in(void) {
  driver_message->align(ALIGN_CENTRED);
  show_message(driver_built_in_text);
  activate_footer();
  skip_driver_button->hide();
  update_driver_button->hide();
  driver_next->callback(on_next);
}

static void show_serial_ports(void) {
  fill_serial_text();
  driver_message->align(ALIGN_MESSAGE);
  show_message(serial_text);
  activate_footer();
  skip_driver_button->hide();
  update_driver_button->hide();
  driver_next->callback(on_next);
}

static void show_refused(void) {
  driver_message->align(ALIGN_MESSAGE);
  show_message(driver_refused_text);
  activate_footer();
  skip_driver_button->hide();
  update_driver_button->hide();
  driver_next->callback(on_next);
}

static void show_installed(void) {
  driver_message->align(ALIGN_CENTRED);
  show_message(driver_installed_text);
  activate_footer();
  skip_driver_button->hide();
  update_driver_button->show();
  if (is_admin()) update_driver_button->activate();
  else update_driver_button->deactivate();
  driver_next->callback(on_next);
}

static void show_missing(void) {
  skip_driver_button->show();
  skip_driver_button->activate();
  if (is_admin()) {
    show_message(driver_install_text);
    activate_footer();
    driver_next->callback(on_driver_install);
    driver_next->take_focus();
  } else {
    show_message(driver_no_rights_text);
    driver_next->deactivate();
    driver_back->activate();
    driver_cancel->activate();
  }
}

/* The first check: the system's own driver, else the store. */
static void run_first_check(void) {
  begin_long_work(DRIVER_CHECKING_INFS, 0);
  driver_presence_check(&driver_built_in, &driver_ok, &driver_refused);
  driver_checked = 1;
  end_long_work();
}

void on_driver_check(void *) {
  /* Due during a report of the page's own work: applied once it ends,
  ** never in the middle of it. */
  if (work_running) {
    Fl::add_timeout(DRIVER_RECHECK_DELAY, on_driver_check);
    return;
  }
  shape_message_box(serial_ports_system());
  if (serial_ports_system()) show_serial_ports();
  else {
    if (!driver_ok && !driver_checked) run_first_check();
    if (driver_built_in) show_built_in();
    else if (driver_ok) show_installed();
    else if (driver_refused) show_refused();
    else show_missing();
  }
  driver_page->redraw();
}

/* Before a button starts work: an entry's outcome still pending (its
** timeout not yet fired) is applied first, so that it cannot fire during
** the work's reports. True when the button still offers the work. */
static bool ready_for(Fl_Widget *button, Fl_Callback *handler) {
  if (work_running) return false;
  if (Fl::has_timeout(on_driver_check)) {
    Fl::remove_timeout(on_driver_check);
    on_driver_check(nullptr);
  }
  return button->visible() && button->active() && button->callback() == handler;
}

void on_driver_install(Fl_Widget *, void *) {
  if (!ready_for(driver_next, on_driver_install)) return;
  show_message(driver_installing_text);
  begin_long_work(DRIVER_COPYING_INF, inf_list.count);
  int failed = install_infs();
  end_long_work();
  if (failed != 0) {
    show_failure(last_error_text);
    driver_page->redraw();
    return;
  }
  driver_ok = 1;
  on_next(nullptr, nullptr);
}

void on_skip_driver(Fl_Widget *, void *) {
  if (work_running) return;
  activate_footer();
  driver_next->callback(on_next);
  on_next(nullptr, nullptr);
}

void on_update_driver(Fl_Widget *, void *) {
  if (!ready_for(update_driver_button, on_update_driver)) return;
  char text[UPDATE_TEXT_SIZE];
  show_message(driver_updating_text);
  begin_long_work(DRIVER_UPDATING_DEVICES, -1);
  int count = update_all_drivers();
  end_long_work();
  snprintf(text, sizeof text, "%s\n\n%d devices updated", driver_installed_text, count);
  driver_message->copy_label(text);
  driver_page->redraw();
}
