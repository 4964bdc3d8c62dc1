/*
** The install page: "Install" starts a chain of one-shot timeouts that
** hands every payload entry, in table order, to the install dispatcher,
** one entry per timeout so the progress bar and the file name are drawn
** between entries. The first failure stops the chain and shows the
** dispatcher's message with advice; after the last entry the wizard moves
** on to the finish page. Nothing is retried or undone.
*/
#include <stdio.h>
#include <string.h>

#include <FL/Fl.H>

#include "driver.h"
#include "install.h"
#include "ui.h"

enum { INSTALL_ERROR_SIZE = 1024 };

Fl_Box *install_caption, *install_status;
Fl_Progress *install_progress;
int install_index;

static const char kNotAdminAdvice[] =
    "%s\n\nYou may need to run this installer with administrator access to install all "
    "files.  Please right click on this program and select \"Run as Administrator\"\n";
static const char kAdminAdvice[] =
    "%s\n\nThe files or directories may have write permissions blocked or may be stored "
    "on a read-only disc or network drive.  Please try installing on a fresh copy of "
    "Arduino in your directory.\n";
static const char kRunningAdvice[] =
    "\nPlease make sure you do not have a copy of Arduino running, as this can block "
    "writing to certain files.\n";
static const char kAntivirusAdvice[] =
    "\nAnti-virus software can sometimes falsely interfere with writing this type of "
    "file.  If you are running an anti-virus program, you may need to temporarily "
    "disable it.\n";

const char *install_error_text(void) {
  static char text[INSTALL_ERROR_SIZE];
  snprintf(text, sizeof text, is_admin() ? kAdminAdvice : kNotAdminAdvice,
           last_error_text);
  append_bounded(text, sizeof text, kRunningAdvice);
  if (antivirus_hint) append_bounded(text, sizeof text, kAntivirusAdvice);
  return text;
}

/* The nominal delays of a whole run add up to one second. */
static double step_delay(void) { return PAYLOAD_COUNT > 0 ? 1.0 / PAYLOAD_COUNT : 0.0; }

static const char *display_name(const char *name) {
  const char *slash = strrchr(name, '/');
  return slash ? slash + 1 : name;
}

void install_done(void *) {
  wizard->next();
  install_progress->value(0);
}

void install_failed(void *) {
  install_cancel->activate();
  install_caption->label("ERROR !!!");
  install_status->label(install_error_text());
}

void install_step(void *) {
  if (install_index < 0 || install_index >= PAYLOAD_COUNT) {
    install_done(nullptr);
    return;
  }
  install_status->label(display_name(payload_name[install_index]));
  if (install_entry(arduino_dir, install_index) < 0) {
    Fl::add_timeout(0.1, install_failed);
    return;
  }
  install_index++;
  install_progress->value((float)install_index);
  if (install_index <= PAYLOAD_COUNT - 1)
    Fl::add_timeout(step_delay(), install_step);
  else
    Fl::add_timeout(step_delay(), install_done);
}

void on_install(Fl_Widget *, void *) {
  install_button->deactivate();
  install_back->deactivate();
  install_cancel->deactivate();
  install_index = 0;
  install_progress->value(0);
  install_caption->label("Files to be installed:");
  Fl::add_timeout(0.01, install_step);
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
}
