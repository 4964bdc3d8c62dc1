/*
** Shared by the window tests of the library and install pages: the test
** environment (an X display, an empty home folder, the interface built
** and shown on a given page) and real pointer clicks sent through
** Fl::handle, so the widgets' own event handling runs.
*/
#ifndef TOLVEX_TEST_UI_PAGES_SUPPORT_H
#define TOLVEX_TEST_UI_PAGES_SUPPORT_H

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
/* after gtest: Xlib's macros (None, Bool) clash with its names */
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/Fl_Text_Display.H>

#include "test_support.h"
#include "ui_int.h"
#include "window_support.h"

/* Lets the event loop draw and run due timeouts for a moment. */
inline void settle(void) {
  for (int i = 0; i < 5; i++) Fl::wait(0.01);
}

/* Every character of text, shown in the read-only area v, can be scrolled
** into view whole: none lies outside the area or is cut off at its right
** edge (texts without blanks must wrap anywhere). Line feeds are not drawn
** and not asked for. */
inline void expect_every_character_shown(Fl_Text_Display *v, const std::string &text) {
  fl_font(v->textfont(), v->textsize());
  int line_height = fl_height();
  for (int pos = 0; pos < (int)text.size(); pos++) {
    if (text[pos] == '\n') continue;
    v->insert_position(pos);
    v->show_insert_position();
    int x = 0, y = 0;
    ASSERT_TRUE(v->position_to_xy(pos, &x, &y)) << "character " << pos << " cannot be shown";
    ASSERT_GE(x, v->x()) << pos;
    ASSERT_LT(x + (int)fl_width(text[pos]), v->x() + v->w()) << "character " << pos << " is cut off";
    ASSERT_GE(y, v->y()) << pos;
    ASSERT_LE(y + line_height, v->y() + v->h()) << pos;
  }
}

/* Runs the event loop until done() holds or seconds have passed; true when
** it holds. */
template <typename Done>
bool wait_until(Done done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Fl::wait(0.005);
  }
  return true;
}

/* Redraws the whole window and runs the event loop until it has really
** been drawn (a new window waits for its first expose; a busy display
** makes that slow). Widgets such as the browser learn where their lines
** are only by drawing them. */
/* How long a drawing may take: generous, since a sanitized build with a
** test on every core shares one X server. */
const double DRAW_WAIT_SECONDS = 60;

inline bool drawn(void) {
  main_window->redraw();
  return wait_until([] { return main_window->damage() == 0; }, DRAW_WAIT_SECONDS);
}

/* A left click at window coordinates x, y: press and release, then a
** moment of the event loop unless then_settle is false. */
inline void click_at(int x, int y, bool then_settle = true) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = main_window->x() + x;
  Fl::e_y_root = main_window->y() + y;
  Fl::e_clicks = 0;
  Fl::e_is_click = 0;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_PUSH, main_window);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, main_window);
  if (then_settle) settle();
}

inline void click_widget(Fl_Widget *w, bool then_settle = true) {
  click_at(w->x() + w->w() / 2, w->y() + w->h() / 2, then_settle);
}

/* The interface built and shown on page, in an empty home folder (the
** folder page finds no Arduino there); see window_support.h. */
class PagesEnvironment : public testing::Environment {
public:
  explicit PagesEnvironment(Fl_Group **page) : page_(page) {}
  void SetUp() override {
    home_ = support::start_window_test("this window test");
    support::show_interface("tolvex_pages_test");
    wizard->value(*page_);
    if (!drawn()) {
      fprintf(stderr, "the window was not drawn within %.0f s\n", DRAW_WAIT_SECONDS);
      exit(1);
    }
  }
  void TearDown() override { support::end_window_test(home_); }

private:
  Fl_Group **page_;
  std::string home_;
};

#endif
