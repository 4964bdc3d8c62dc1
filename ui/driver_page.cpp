/*
** The driver page: whether the payload's USB serial INF is installed,
** found out once per run, and what fits the outcome:
**
**   Installed   "Next" goes on; "Update Driver" (active for an
**               administrator) updates the devices and shows the count;
**   Install     an administrator installs with "Next" (retried by pressing
**               it again after a failure) or skips;
**   No rights   "Next" stays inactive; skip, back or cancel.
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
** at the next report, between two steps of the work.
*/
#include <stdio.h>
#include <stdlib.h>

#include <FL/Fl.H>

#include "driver.h"
#include "ui.h"

Fl_Box *driver_message;
Fl_Button *skip_driver_button, *update_driver_button;
Fl_Progress *driver_progress;
int driver_checked, driver_ok;

static const char checking_text[] =
    "Checking if the USB Serial driver is already installed.\n\nThis may take a few "
    "moments....\n\nOk, let be honest, on a slow netbook this can take 15+ minutes.  It "
    "may seem like this program has crashed, but Windows will eventually finish scanning "
    "its registry.  Please be patient, maybe go get a cup of coffee... eventually this "
    "will finish!";

static const char installed_text[] = "USB Serial driver is installed.";

static const char install_text[] =
    "The USB Serial driver needs to be installed.\n\nJust click \"Next\" to install it.\n\n\n"
    "The UNSIGNED DRIVER warning is normal.\nClick \"Continue Anyway\" to complete "
    "installation.";

static const char no_rights_text[] =
    "The USB Serial driver needs to be installed.\n\nYou must run this installer with "
    "Administrator access.  On Windows 7 or Vista, right click on this program and choose "
    "\"Run as administrator\".  On XP, right click and \"Run as...\" and select "
    "Administrator.";

static const char installing_text[] =
    "Installing the USB Serial driver.\n\nThe UNSIGNED DRIVER warning is normal.\nClick "
    "\"Continue Anyway\" to complete installation.";

static const char updating_text[] = "Updating the devices that use the USB Serial driver.";

enum { UPDATE_TEXT_SIZE = 1024, PROGRESS_TEXT_SIZE = 128, COUNT_TEXT_SIZE = 32 };

static const Fl_Align ALIGN_MESSAGE = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;
static const Fl_Align ALIGN_CENTRED = FL_ALIGN_INSIDE | FL_ALIGN_WRAP;

void build_driver_body(void) {
  driver_message = new Fl_Box(FL_THIN_DOWN_BOX, 32, 92, 436, 152, checking_text);
  driver_message->color(FL_WHITE);
  driver_message->align(ALIGN_MESSAGE);
}

static Fl_Button *make_hidden_button(int x, int w, const char *label, Fl_Callback *handler) {
  Fl_Button *button = new Fl_Button(x, 260, w, 26, label);
  button->callback(handler);
  button->deactivate();
  button->hide();
  return button;
}

void build_driver_buttons(void) {
  skip_driver_button = make_hidden_button(320, 150, "Skip Driver Install", on_skip_driver);
  update_driver_button = make_hidden_button(30, 120, "Update Driver", on_update_driver);
  driver_progress = new Fl_Progress(32, 260, 436, 26, nullptr);
  driver_progress->color(FL_WHITE, fl_rgb_color(150, 190, 235));
  driver_progress->hide();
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

static void show_installed(void) {
  driver_message->align(ALIGN_CENTRED);
  driver_message->label(installed_text);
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
    driver_message->label(install_text);
    activate_footer();
    driver_next->callback(on_driver_install);
    driver_next->take_focus();
  } else {
    driver_message->label(no_rights_text);
    driver_next->deactivate();
    driver_back->activate();
    driver_cancel->activate();
  }
}

void on_driver_check(void *) {
  if (!driver_ok && !driver_checked) {
    begin_long_work(DRIVER_CHECKING_INFS, 0);
    extract_infs();
    if (check_infs_installed() == 0) driver_ok = 1;
    driver_checked = 1;
    end_long_work();
  }
  if (driver_ok) show_installed();
  else show_missing();
  driver_page->redraw();
}

void on_driver_install(Fl_Widget *, void *) {
  driver_message->label(installing_text);
  begin_long_work(DRIVER_COPYING_INF, inf_list.count);
  int failed = install_infs();
  end_long_work();
  if (failed != 0) {
    driver_message->copy_label(last_error_text);
    driver_page->redraw();
    return;
  }
  driver_ok = 1;
  wizard->next();
}

void on_skip_driver(Fl_Widget *, void *) {
  activate_footer();
  driver_next->callback(on_next);
  wizard->next();
}

void on_update_driver(Fl_Widget *, void *) {
  char text[UPDATE_TEXT_SIZE];
  driver_message->label(updating_text);
  begin_long_work(DRIVER_UPDATING_DEVICES, -1);
  int count = update_all_drivers();
  end_long_work();
  snprintf(text, sizeof text, "%s\n\n%d devices updated", installed_text, count);
  driver_message->copy_label(text);
  driver_page->redraw();
}
