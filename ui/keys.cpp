/*
** The wizard's keyboard, the same on every page. The focused widget sees
** each key first, so the folder list and the menus keep their own keys;
** what it leaves is the page's:
**
**   - Enter (either one) presses the page's default button, Next or what
**     stands in its place, when it is active;
**   - Escape presses Cancel (Done on the finish page) when it is active,
**     and otherwise does what the window's close does (on_close), which
**     lets running work end first;
**   - Tab moves the focus to the page's next widget in reading order (rows
**     top to bottom, left to right within a row), Shift+Tab to the one
**     before, wrapping at either end. The toolkit's own order would be the
**     order the widgets were made in, which is not what the page shows;
**   - the library list, which the toolkit's check browser leaves without
**     keys, takes Tab like the rest, and then Up and Down move its current
**     line, the panel showing each library as a click shows it, and Space
**     ticks or unticks the current library as a click does.
**
** The keys reach the pages through the toolkit's event dispatch, before
** any group could take Tab or Enter for its own navigation.
*/
#include <FL/Fl.H>
#include <FL/Fl_Browser_.H>

#include "ui_int.h"

Fl_Button *page_default_button[PAGE_COUNT], *page_cancel_button[PAGE_COUNT];

namespace {

enum { MOST_WIDGETS = 64 };

bool usable(Fl_Widget *w) { return w && w->visible() && w->active(); }

/* Reading order: by top edge, then by left edge. */
bool reads_before(Fl_Widget *a, Fl_Widget *b) {
  return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
}

/* The page's widgets that may take the focus, in reading order. */
int focus_candidates(Fl_Group *page, Fl_Widget **out) {
  int n = 0;
  for (int i = 0; i < page->children() && n < MOST_WIDGETS; i++) {
    Fl_Widget *w = page->child(i);
    if (!usable(w) || !w->visible_focus()) continue;
    int at = n++;
    for (; at > 0 && reads_before(w, out[at - 1]); at--) out[at] = out[at - 1];
    out[at] = w;
  }
  return n;
}

/* The library list. The toolkit's check browser is of the plain select
** type, which takes the focus on a click but refuses it from the keyboard
** and answers no key. The multi-select type's keys are a check list's: Up
** and Down move the current line, Space flips its check mark and runs the
** list's callback, as a click does. The list wears that type for the one
** event only, so the mouse keeps the check browser's own behaviour. */
int library_list_handle(int event) {
  Fl_Widget *list = library_browser; /* the browser hides handle() */
  library_browser->type(FL_MULTI_BROWSER);
  int used = list->handle(event);
  library_browser->type(FL_SELECT_BROWSER);
  return used;
}

bool is_library_list_key(int key) { return key == FL_Up || key == FL_Down || key == ' '; }

/* Up, Down or Space on the focused library list. With no current line the
** keys start from the top line shown, the toolkit's rule. A move leaves the
** check marks, and so the round buttons, as they are. */
int library_list_key(int key) {
  int line = library_browser->value();
  library_list_handle(FL_KEYBOARD);
  int now = library_browser->value();
  if (key != ' ' && now != line) show_library_info(now - 1);
  return 1;
}

bool take_focus(Fl_Widget *w) {
  if (w != library_browser) return w->take_focus();
  if (!library_list_handle(FL_FOCUS)) return false; /* it draws its line's frame */
  Fl::focus(w);
  return true;
}

/* Moves the focus step (1 or -1) widgets on from the one holding it; a
** widget that refuses the focus (a plain box) is passed over. */
void move_focus(Fl_Group *page, int step) {
  Fl_Widget *order[MOST_WIDGETS];
  int n = focus_candidates(page, order);
  if (n == 0) return;
  int at = -1;
  for (int i = 0; i < n; i++)
    if (order[i]->contains(Fl::focus())) at = i;
  if (at < 0) at = step > 0 ? n - 1 : 0; /* from nowhere: the first, or the last */
  Fl_Widget *was = Fl::focus();
  for (int tried = 0; tried < n; tried++) {
    at = (at + step + n) % n;
    if (take_focus(order[at])) break;
  }
  /* the list lets the focus go without drawing its line's frame away */
  if (was == library_browser && Fl::focus() != was) library_browser->redraw();
}

void press(Fl_Button *button) {
  if (usable(button)) button->do_callback();
}

/* The page's answer to a key the focused widget left; false for a key
** that is not the page's. */
bool page_key(int page, int key) {
  switch (key) {
    case FL_Enter:
    case FL_KP_Enter: press(page_default_button[page]); return true;
    case FL_Escape:
      if (usable(page_cancel_button[page]))
        press(page_cancel_button[page]);
      else
        main_window->do_callback();
      return true;
    case FL_Tab: move_focus(wizard->child(page)->as_group(), Fl::event_shift() ? -1 : 1); return true;
  }
  return false;
}

bool is_page_key(int key) {
  return key == FL_Enter || key == FL_KP_Enter || key == FL_Escape || key == FL_Tab;
}

bool on_shown_library_list(Fl_Widget *focus) {
  return focus && focus == library_browser && focus->visible_r() && focus->active_r();
}

int dispatch_keys(int event, Fl_Window *window) {
  int key = Fl::event_key();
  if (event != FL_KEYBOARD || window != main_window || Fl::grab() || Fl::modal() ||
      Fl::event_state(FL_CTRL | FL_ALT | FL_META))
    return Fl::handle_(event, window);
  Fl_Widget *focus = Fl::focus();
  if (on_shown_library_list(focus) && is_library_list_key(key) && !Fl::event_state(FL_SHIFT))
    return library_list_key(key);
  int page = shown_page();
  if (!is_page_key(key) || page < 0) return Fl::handle_(event, window);
  bool inside = focus && focus != main_window && focus->window() == main_window;
  if (inside && focus->handle(FL_KEYBOARD)) return 1; /* the widget's own key */
  return page_key(page, key) ? 1 : Fl::handle_(event, window);
}

}  // namespace

void install_wizard_keys(void) { Fl::event_dispatch(dispatch_keys); }
