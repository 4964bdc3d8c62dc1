/*
** The start of the window test programs (see window_support.h).
*/
#include "window_support.h"

#include <stdio.h>
#include <stdlib.h>

#include <string.h>
#ifndef _WIN32
#include <unistd.h> /* getpid: a forked death test must not remove its parent's folders */
#endif

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "test_support.h"
#include "ui_int.h"

namespace support {

namespace {

/* The folders start_window_test made, removed when the program ends
** however it ends through exit(): a window test whose statement closes
** the window (a death test) ends in the program's own exit. */
std::string made_home, made_tmp;
#ifndef _WIN32
// A forked child inherits this value along with the atexit registration, so comparing it with
// getpid() tells the child from the process that made the folders.
pid_t made_by;
#endif

void remove_made_folders(void) {
#ifndef _WIN32
  if (getpid() != made_by) return;
#endif
  // An empty name means nothing is left to remove: end_window_test has cleared it, or, for
  // made_tmp outside Windows, it was never set.
  if (!made_home.empty()) remove_tree(made_home);
  if (!made_tmp.empty()) remove_tree(made_tmp);
}

void remember_made_folders(const std::string &home, const std::string &tmp) {
  static bool registered = false;
  // Registers the handler once however many tests start; if atexit fails, the flag stays false and
  // the next start tries again.
  if (!registered) registered = atexit(remove_made_folders) == 0;
  made_home = home;
  made_tmp = tmp;
#ifndef _WIN32
  made_by = getpid();
#endif
}

}  // namespace

std::string start_window_test(const char *program,
                              void (*before_build)(const std::string &home)) {
#ifdef _WIN32
  (void)program; /* nothing to open, so nothing to report */
#else
  std::string display;
  // Checked before any folder is made, so this exit leaves nothing behind. A DISPLAY that is set
  // but empty counts as none.
  if (!get_env("DISPLAY", &display) || display.empty()) {
    fprintf(stderr, "%s needs an X display: run it under xvfb-run -a\n", program);
    exit(1);
  }
  fl_open_display(); /* exits with a message when the display is unusable */
#endif
  std::string home = make_temp_folder("tolvex_window_home"), tmp;
  set_env("HOME", home);
#ifdef _WIN32
  /* The system's temporary folder is one for every test running at once;
  ** the driver page writes its INF there. */
  tmp = make_temp_folder("tolvex_window_tmp");
  set_env("TMP", native_path(tmp));
  set_env("TEMP", native_path(tmp));
#endif
  // Must come before before_build and build_interface: if either ends the program through exit(),
  // the handler already knows what to remove.
  remember_made_folders(home, tmp);
  if (before_build) before_build(home);
  build_interface();
  return home;
}

void show_interface(const char *program) {
  char name[64];
  // argv needs writable text, so the name is copied, cut to 63 characters when longer.
  snprintf(name, sizeof name, "%s", program);
  char *argv[] = {name, nullptr};
  show_main_window(1, argv);
}

#ifdef _WIN32
void send_close(Fl_Window *window) { PostMessage(fl_xid(window), WM_CLOSE, 0, 0); }

static UINT virtual_key(int key) {
  switch (key) {
    case FL_Enter: case FL_KP_Enter: return VK_RETURN;
    case FL_Escape: return VK_ESCAPE;
    case FL_Tab: return VK_TAB;
    case FL_Up: return VK_UP;
    case FL_Down: return VK_DOWN;
    case ' ': return VK_SPACE;
  }
  return 0;
}

bool send_key(Fl_Window *window, int key, bool shift) {
  UINT vk = virtual_key(key);
  // Refused before anything is posted, so after false the window has received neither half of the
  // key press.
  if (shift || !vk) return false;
  LPARAM scan = (LPARAM)MapVirtualKey(vk, 0) << 16;
  // Both Enter keys share VK_RETURN; bit 24 is what marks the keypad's one.
  if (key == FL_KP_Enter || key == FL_Up || key == FL_Down) scan |= (LPARAM)1 << 24; /* extended */
  PostMessage(fl_xid(window), WM_KEYDOWN, vk, scan | 1);
  // Bits 30 and 31 say that the key was down and is now going up; the low 1 is the repeat count.
  PostMessage(fl_xid(window), WM_KEYUP, vk, scan | 1 | ((LPARAM)3 << 30));
  return true;
}

void send_expose(Fl_Window *window) { InvalidateRect(fl_xid(window), NULL, FALSE); }

void window_origin(Fl_Window *window, int *x, int *y) {
  POINT corner = {0, 0};
  ClientToScreen(fl_xid(window), &corner);
  *x = corner.x;
  *y = corner.y;
}
#else
void send_close(Fl_Window *window) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = fl_xid(window);
  e.xclient.message_type = XInternAtom(fl_display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(fl_display, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window, whatever events it selected.
  XSendEvent(fl_display, fl_xid(window), False, NoEventMask, &e);
  // XSendEvent only queues the request in Xlib's buffer; without the flush it could wait there
  // while the test waits for its effect.
  XFlush(fl_display);
}

bool send_key(Fl_Window *window, int key, bool shift) {
  KeyCode code = XKeysymToKeycode(fl_display, (KeySym)key); /* the same numbers */
  // Keycode 0 means that no key of the current keyboard map gives this symbol.
  if (!code) return false;
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xkey.display = fl_display;
  e.xkey.window = fl_xid(window);
  e.xkey.root = RootWindow(fl_display, fl_screen);
  e.xkey.time = CurrentTime;
  e.xkey.same_screen = True;
  e.xkey.keycode = code;
  e.xkey.state = shift ? ShiftMask : 0;
  e.xkey.type = KeyPress;
  XSendEvent(fl_display, fl_xid(window), False, KeyPressMask, &e);
  e.xkey.type = KeyRelease;
  XSendEvent(fl_display, fl_xid(window), False, KeyReleaseMask, &e);
  XFlush(fl_display);
  return true;
}

void send_expose(Fl_Window *window) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xexpose.type = Expose;
  // x, y and count stay 0 from the memset: the area starts at the window's corner and no further
  // expose of the series follows.
  e.xexpose.window = fl_xid(window);
  e.xexpose.width = window->w();
  e.xexpose.height = window->h();
  XSendEvent(fl_display, fl_xid(window), False, ExposureMask, &e);
  XFlush(fl_display);
}

void window_origin(Fl_Window *window, int *x, int *y) {
  Window child;
  XTranslateCoordinates(fl_display, fl_xid(window), RootWindow(fl_display, fl_screen), 0, 0, x,
                        y, &child);
}
#endif

Fl_Button *page_button(Fl_Group *page, const char *label) {
  // A null page ends the loop at once and gives null. Only direct children are searched, and the
  // first match wins.
  for (int i = 0; page && i < page->children(); i++) {
    Fl_Button *b = dynamic_cast<Fl_Button *>(page->child(i));
    if (b && b->label() && strcmp(b->label(), label) == 0) return b;
  }
  return nullptr;
}

Fl_Widget *child_at(Fl_Group *page, int x, int y) {
  for (int i = 0; page && i < page->children(); i++)
    if (page->child(i)->x() == x && page->child(i)->y() == y) return page->child(i);
  return nullptr;
}

/* The page step pages away from page in the wizard's order. */
static Fl_Group *page_beside(Fl_Group *page, int step) {
  int at = wizard->find(page);
  int beside = at + step;
  // find gives children() for a page the wizard does not hold. With 5 pages that is 5, and a step
  // of -1 would land on the valid index 4, so at is tested as well as beside.
  if (at >= wizard->children() || beside < 0 || beside >= wizard->children()) return nullptr;
  return wizard->child(beside)->as_group();
}

Fl_Group *page_after(Fl_Group *page) { return page_beside(page, 1); }
Fl_Group *page_before(Fl_Group *page) { return page_beside(page, -1); }

void end_window_test(const std::string &home) {
  remove_tree(home);
  if (home == made_home) {
    if (!made_tmp.empty()) remove_tree(made_tmp);
    // Cleared so that the exit handler does not remove the same folders again.
    made_home.clear();
    made_tmp.clear();
  }
}

}  // namespace support
