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
*/
#include <stdio.h>

#include <FL/Fl.H>

#include "driver.h"
#include "ui.h"

Fl_Box *driver_message;
Fl_Button *skip_driver_button, *update_driver_button;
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

enum { UPDATE_TEXT_SIZE = 1024 };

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
    extract_infs();
    if (check_infs_installed() == 0) driver_ok = 1;
    driver_checked = 1;
  }
  if (driver_ok) show_installed();
  else show_missing();
  driver_page->redraw();
}

void on_driver_install(Fl_Widget *, void *) {
  if (install_infs() != 0) {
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
  snprintf(text, sizeof text, "%s\n\n%d devices updated", installed_text, update_all_drivers());
  driver_message->copy_label(text);
  driver_page->redraw();
}
