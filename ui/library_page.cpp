/*
** The library page: a check list of the optional libraries in the
** payload, the round buttons "All" and "None", and a panel with the name,
** picture and description of the library clicked last. The check marks
** are the choice itself: the page points the install dispatcher's
** library_choice at library_selected.
*/
#include <stdio.h>
#include <string.h>

#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Round_Button.H>

#include "install.h"
#include "payload_names.h"
#include "ui_int.h"

enum { PANEL_TEXT_SIZE = 1024 };

Fl_Check_Browser *library_browser;
Fl_Round_Button *all_button, *none_button;
Fl_Box *library_name_box, *library_image_box, *library_gap_box, *library_text_box;

/* One-entry cache: the dispatcher asks for the same library many times. */
static const char *cached_text;
static int cached_position = -1;
static png_image *shown_picture;

int library_index(const char *name) {
  if (cached_text && strcmp(cached_text, name) == 0) return cached_position;
  for (int p = 1; p <= library_browser->nitems(); p++) {
    const char *text = library_browser->text(p);
    if (text && strcmp(text, name) == 0) {
      cached_text = text;
      cached_position = p;
      return p;
    }
  }
  return 0;
}

bool library_selected(const char *name) {
  int p = library_index(name);
  return p > 0 && library_browser->checked(p);
}

void fill_library_list(void) {
  char name[LIBRARY_NAME_SIZE];
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (optional_library_of(payload_name[i], name) && library_index(name) == 0)
      library_browser->add(name, 0);
}

static const char *item_name(int i) {
  if (i < 0 || i >= library_browser->nitems()) return "";
  const char *text = library_browser->text(i + 1);
  return text ? text : "";
}

/* The panel below the name: the picture at its own height, then the text
** down to y = 282. */
static void lay_out_panel(int picture_height) {
  int h = picture_height;
  int text_h = 170 - h > 0 ? 170 - h : 0;
  library_image_box->resize(236, 100, 244, h);
  library_gap_box->resize(236, 100 + h, 244, 12);
  library_text_box->resize(236, 112 + h, 244, text_h);
}

/* At most the first PANEL_TEXT_SIZE - 1 bytes of the entry, stopping at a
** NUL byte. Index 0 is a real entry (a payload of libraries alone starts
** with one); only -1 means the library has no description. */
static void show_description(int index) {
  char text[PANEL_TEXT_SIZE];
  size_t n = 0;
  if (index >= 0) {
    size_t size = payload_size[index];
    const unsigned char *data = payload_data[index];
    while (n < size && n < sizeof text - 1 && data[n]) {
      text[n] = (char)data[n];
      n++;
    }
  }
  text[n] = '\0';
  library_text_box->copy_label(text);
}

void show_library_info(int i) {
  char lookup[PANEL_TEXT_SIZE];
  const char *name = item_name(i);
  snprintf(lookup, sizeof lookup, LIBRARIES_FOLDER "%s.png", name);
  int picture = payload_find(lookup);
  snprintf(lookup, sizeof lookup, LIBRARIES_FOLDER "%s.txt", name);
  int description = payload_find(lookup);

  library_name_box->label(name);
  png_image *old = shown_picture;
  shown_picture = new png_image(picture);
  library_image_box->image(shown_picture);
  delete old;
  lay_out_panel(shown_picture->h());
  library_page->redraw();
  show_description(description);
}

void on_library_change(Fl_Widget *, void *) {
  int k = library_browser->nchecked();
  int n = library_browser->nitems();
  int v = library_browser->value();
  if (k == 0) {
    none_button->value(1);
    all_button->value(0);
  } else if (k == n) {
    none_button->value(0);
    all_button->value(1);
  } else {
    none_button->value(0);
    all_button->value(0);
  }
  show_library_info(v - 1);
}

void on_all(Fl_Widget *, void *) {
  if (!all_button->value()) return;
  none_button->value(0);
  library_browser->check_all();
}

void on_none(Fl_Widget *, void *) {
  if (!none_button->value()) return;
  all_button->value(0);
  library_browser->check_none();
}

static Fl_Round_Button *make_toggle(int x, int w, const char *label, Fl_Callback *cb) {
  Fl_Round_Button *b = new Fl_Round_Button(x, 74, w, 16, label);
  b->type(FL_TOGGLE_BUTTON);
  b->callback(cb);
  return b;
}

void build_library_body(void) {
  library_browser = new Fl_Check_Browser(16, 100, 200, 180);
  fill_library_list();
  library_browser->when(FL_WHEN_CHANGED);
  library_browser->callback(on_library_change);
  all_button = make_toggle(36, 70, "All", on_all);
  none_button = make_toggle(120, 90, "None", on_none);
  library_name_box = new Fl_Box(FL_NO_BOX, 236, 72, 244, 20, "");
  library_name_box->labelsize(16);
  library_image_box = new Fl_Box(FL_NO_BOX, 236, 100, 244, 64, nullptr);
  library_gap_box = new Fl_Box(FL_NO_BOX, 236, 164, 244, 8, nullptr);
  library_text_box = new Fl_Box(FL_NO_BOX, 236, 172, 244, 120, nullptr);
  library_text_box->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  show_library_info(0);
  library_choice = library_selected;
}
