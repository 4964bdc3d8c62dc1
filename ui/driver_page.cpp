/*
** The driver page's own widgets: the message box that first shows the
** checking text, and the "Skip Driver Install" and "Update Driver"
** buttons, which stay hidden until a check has an outcome to offer.
** on_driver_check is the timeout armed each time the page is entered.
*/
#include <FL/Fl.H>

#include "ui.h"

Fl_Box *driver_message;
Fl_Button *skip_driver_button, *update_driver_button;

static const char checking_text[] =
    "Checking if the USB Serial driver is already installed.\n\nThis may take a few "
    "moments....\n\nOk, let be honest, on a slow netbook this can take 15+ minutes.  It "
    "may seem like this program has crashed, but Windows will eventually finish scanning "
    "its registry.  Please be patient, maybe go get a cup of coffee... eventually this "
    "will finish!";

void build_driver_body(void) {
  driver_message = new Fl_Box(FL_THIN_DOWN_BOX, 32, 92, 436, 152, checking_text);
  driver_message->color(FL_WHITE);
  driver_message->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
}

static Fl_Button *make_hidden_button(int x, int w, const char *label) {
  Fl_Button *button = new Fl_Button(x, 260, w, 26, label);
  button->deactivate();
  button->hide();
  return button;
}

/* Their handlers arrive with the presence check that shows them. */
void build_driver_buttons(void) {
  skip_driver_button = make_hidden_button(320, 150, "Skip Driver Install");
  update_driver_button = make_hidden_button(30, 120, "Update Driver");
}

/* The presence check is not wired in yet: entering the page only makes
** the way on usable, so the wizard can be stepped through. */
void on_driver_check(void *) {
  driver_back->activate();
  driver_cancel->activate();
  driver_next->activate();
  driver_next->callback(on_next);
}
