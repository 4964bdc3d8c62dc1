/*
** The wizard's keyboard on a real display (X: run under xvfb-run -a when
** there is none), every key sent through the system as a keyboard sends
** it: Enter presses each page's default button where it is active and
** nothing else; Escape does what Cancel (Done) does where it is active,
** each ending in a second run of this program, and is the window's close
** where work runs; Tab and Shift+Tab go through each page's widgets in
** reading order, wrapping; the folder list keeps its arrow keys, and Enter
** and Tab still work from it; on the library list Up and Down move through
** the libraries, the panel following, and Space ticks and unticks one by
** the page's rules for All and None.
**
** The home folder holds Documents/ with a fixture IDE 1.0-rc2 ("arduino/")
** and a plain folder, and a stand-in system with the driver's INF
** installed, so the driver page lets the user go on.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
/* after gtest: Xlib's macros (None, Bool) clash with its names */
#include <FL/Fl.H>

#include "core.h"
#include "png_image.h"
#include "test_support.h"
#include "test_system_support.h"
#include "test_ui_pages_support.h"
#include "ui_int.h"
#include "window_support.h"

namespace {

StandInSystem stand_in_system;
std::string documents;

void make_home(const std::string &home) {
  stand_in_system.make(home);
  stand_in_system.add_inf("oem0.inf", payload_text("cdc_acm_class.inf"));
  documents = home + "/Documents/";
  std::error_code ec;
  std::filesystem::create_directories(documents + "plain", ec);
  if (!support::copy_tree(std::string(FIXTURE_IDES) + "/1.0-rc2-stock", documents + "arduino")) {
    fprintf(stderr, "cannot copy the fixture IDE from %s\n", FIXTURE_IDES);
    exit(1);
  }
}

class KeysEnvironment : public testing::Environment {
public:
  void SetUp() override {
    home_ = support::start_window_test("test_keys", make_home);
    support::show_interface("test_keys");
    if (!drawn()) {
      fprintf(stderr, "the window was not drawn within %.0f s\n", DRAW_WAIT_SECONDS);
      exit(1);
    }
  }
  void TearDown() override { support::end_window_test(home_); }

private:
  std::string home_;
};

/* Sends the key through the system and lets the toolkit handle it. */
bool key(int k, bool shift = false) {
  if (!support::send_key(main_window, k, shift)) return false;
  for (int i = 0; i < 5; i++) Fl::wait(0.01);
  return true;
}

/* The page's button of that label (the footer and the driver page's two). */
Fl_Button *button(Fl_Group *page, const char *label) {
  for (int i = 0; i < page->children(); i++) {
    Fl_Button *b = dynamic_cast<Fl_Button *>(page->child(i));
    if (b && b->label() && strcmp(b->label(), label) == 0) return b;
  }
  ADD_FAILURE() << "no button \"" << label << "\"";
  return nullptr;
}

int line_of(const std::string &text) {
  for (int i = 1; i <= folder_browser->size(); i++)
    if (text == folder_browser->text(i)) return i;
  return 0;
}

void highlight(const std::string &text) {
  int line = line_of(text);
  ASSERT_NE(line, 0) << text;
  folder_browser->value(line);
  Fl::event_clicks(0);
  folder_browser->do_callback();
}

/* The folder page listing Documents/, with name highlighted ("" none). */
void folder_page_on(const std::string &name) {
  wizard->value(folder_page);
  copy_bounded(browse_dir, sizeof browse_dir, documents.c_str());
  rebuild_path_menu();
  path_menu->menu()[0].do_callback(path_menu); /* a pick of browse_dir's own item */
  if (!name.empty()) highlight(name);
}

/* Timeouts the install page arms are only counted: no entry is installed. */
int install_timeouts;
void count_timeout(double, Fl_Timeout_Handler) { install_timeouts++; }

/* Runs the driver check when it has not run yet (Next on the welcome
** page, as a user would) and the event loop until it has (at most 30 s). */
bool driver_checked_now(void) {
  if (!driver_checked && !Fl::has_timeout(on_driver_check)) {
    wizard->value(welcome_page);
    on_next(nullptr, nullptr);
  }
  return wait_until([] { return driver_checked != 0 && !Fl::has_timeout(on_driver_check); }, 30);
}

/* ---- Enter ----------------------------------------------------------- */

/* Enter walks the whole wizard where Next is active, the driver check and
** the install starting as Next and Install start them. */
TEST(Enter, PressesNextOnEveryPageWhereItIsActive) {
  Fl::focus(nullptr);
  wizard->value(welcome_page);
  Fl::remove_timeout(on_driver_check);
  ASSERT_TRUE(key(FL_Enter));
  EXPECT_EQ(wizard->value(), driver_page);
  EXPECT_TRUE(Fl::has_timeout(on_driver_check) || driver_checked) << "Next arms the check";
  ASSERT_TRUE(driver_checked_now());
  SKIP_ON_WINDOWS("goes on past the driver page only with the stand-in's INF store");
  ASSERT_TRUE(driver_next->active());
  ASSERT_TRUE(key(FL_KP_Enter));
  EXPECT_EQ(wizard->value(), folder_page);
  folder_page_on("arduino/");
  ASSERT_TRUE(folder_next->active());
  ASSERT_TRUE(key(FL_Enter));
  EXPECT_EQ(wizard->value(), library_page);
  EXPECT_EQ(std::string(arduino_dir), documents + "arduino/");
  ASSERT_TRUE(key(FL_Enter));
  EXPECT_EQ(wizard->value(), install_page);

  void (*saved)(double, Fl_Timeout_Handler) = install_add_timeout;
  install_add_timeout = count_timeout;
  install_timeouts = 0;
  ASSERT_TRUE(key(FL_Enter));
  install_add_timeout = saved;
  EXPECT_EQ(install_timeouts, 1) << "Install armed the first step";
  EXPECT_FALSE(install_button->active());
  EXPECT_FALSE(install_back->active());
  install_button->activate();
  install_back->activate();
  install_cancel->activate();
}

/* Where the default button is inactive Enter does nothing: the page stays
** and nothing is pressed. */
TEST(Enter, DoesNothingWhereTheDefaultButtonIsInactive) {
  ASSERT_TRUE(driver_checked_now());
  struct Case {
    const char *what;
    std::function<void()> set_up;
    Fl_Group **page;
  };
  const Case cases[] = {
      {"folder page, plain folder", [] { folder_page_on("plain/"); }, &folder_page},
      {"folder page, Documents", [] { folder_page_on(""); }, &folder_page},
      {"driver page during the check",
       [] {
         wizard->value(driver_page);
         driver_next->deactivate();
       },
       &driver_page},
      {"finish page", [] { wizard->value(finish_page); }, &finish_page},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Fl::focus(nullptr);
    c.set_up();
    ASSERT_FALSE(page_default_button[wizard->find(*c.page)]->active());
    Fl::remove_timeout(on_driver_check);
    ASSERT_TRUE(key(FL_Enter));
    EXPECT_EQ(wizard->value(), *c.page);
    EXPECT_FALSE(Fl::has_timeout(on_driver_check));
  }
  driver_next->activate();
}

/* ---- Tab ------------------------------------------------------------- */

struct TabCase {
  const char *what;
  std::function<void()> set_up;
  std::function<std::vector<Fl_Widget *>()> order; /* reading order */
};

std::vector<Fl_Widget *> driver_order(void) {
  std::vector<Fl_Widget *> order;
  for (Fl_Widget *w : {(Fl_Widget *)update_driver_button, (Fl_Widget *)skip_driver_button})
    if (w->visible() && w->active()) order.push_back(w);
  for (Fl_Widget *w : {(Fl_Widget *)driver_back, (Fl_Widget *)driver_next, (Fl_Widget *)driver_cancel})
    if (w->active()) order.push_back(w);
  return order;
}

/* The widgets of a page that are shown and active, in the order given. */
std::vector<Fl_Widget *> usable(std::vector<Fl_Widget *> widgets) {
  std::vector<Fl_Widget *> kept;
  for (Fl_Widget *w : widgets)
    if (w && w->visible() && w->active()) kept.push_back(w);
  return kept;
}

const TabCase tab_cases[] = {
    {"welcome", [] { wizard->value(welcome_page); },
     [] { return std::vector<Fl_Widget *>{button(welcome_page, "Next"), button(welcome_page, "Cancel")}; }},
    {"driver", [] { wizard->value(driver_page); }, driver_order},
    {"folder", [] { folder_page_on("arduino/"); },
     [] {
       return std::vector<Fl_Widget *>{path_menu, folder_browser, button(folder_page, "Back"),
                                       folder_next, button(folder_page, "Cancel")};
     }},
    {"folder, Next inactive", [] { folder_page_on("plain/"); },
     [] {
       return std::vector<Fl_Widget *>{path_menu, folder_browser, button(folder_page, "Back"),
                                       button(folder_page, "Cancel")};
     }},
    {"library", [] { wizard->value(library_page); },
     [] {
       return usable({all_button, none_button, library_browser, button(library_page, "Back"),
                      button(library_page, "Next"), button(library_page, "Cancel")});
     }},
    {"install", [] { wizard->value(install_page); },
     [] { return std::vector<Fl_Widget *>{install_back, install_button, install_cancel}; }},
    {"finish", [] { wizard->value(finish_page); },
     [] { return std::vector<Fl_Widget *>{button(finish_page, "Done")}; }},
};

/* A widget as a failure names it. */
std::string name_of(Fl_Widget *w) {
  if (!w) return "(none)";
  char where[64];
  snprintf(where, sizeof where, " at %d,%d", w->x(), w->y());
  return std::string(w->label() ? w->label() : "(no label)") + where;
}

/* From no focus Tab goes to the first widget, then through the page in
** reading order and round to the first again; Shift+Tab goes back. */
TEST(Tab, GoesThroughEachPageInReadingOrder) {
  ASSERT_TRUE(driver_checked_now());
  for (const TabCase &c : tab_cases) {
    SCOPED_TRACE(c.what);
    c.set_up();
    Fl::focus(nullptr);
    std::vector<Fl_Widget *> order = c.order();
    ASSERT_FALSE(order.empty());
    for (size_t i = 0; i <= order.size(); i++) {
      ASSERT_TRUE(key(FL_Tab));
      EXPECT_EQ(name_of(Fl::focus()), name_of(order[i % order.size()])) << "Tab " << i + 1;
    }
    if (!key(FL_Tab, true)) continue; /* Windows reads Shift from the keyboard */
    EXPECT_EQ(name_of(Fl::focus()), name_of(order.back())) << "Shift+Tab from the first";
    for (size_t i = order.size() - 1; i-- > 0;) {
      ASSERT_TRUE(key(FL_Tab, true));
      EXPECT_EQ(name_of(Fl::focus()), name_of(order[i]));
    }
  }
}

/* ---- the folder list's own keys ---------------------------------------- */

/* With the list focused, the arrows move the highlight and the page
** follows each folder (the status, Next); Enter then presses Next, and Tab
** leaves the list for the next widget. */
TEST(FolderKeys, ArrowsStayTheListsAndEnterAndTabStillWork) {
  ASSERT_TRUE(driver_checked_now());
  folder_page_on("");
  ASSERT_TRUE(folder_browser->take_focus());
  ASSERT_EQ(folder_browser->value(), 0);
  ASSERT_EQ(line_of("arduino/"), 2);
  ASSERT_EQ(line_of("plain/"), 3);
  ASSERT_TRUE(key(FL_Down));
  EXPECT_EQ(folder_browser->value(), 2);
  EXPECT_EQ(std::string(arduino_dir), documents + "arduino/");
  EXPECT_STREQ(folder_status->label(), "Arduino 1.0-rc2 found.");
  EXPECT_TRUE(folder_next->active());
  ASSERT_TRUE(key(FL_Down));
  EXPECT_EQ(folder_browser->value(), 3);
  EXPECT_FALSE(folder_next->active());
  ASSERT_TRUE(key(FL_Up));
  EXPECT_EQ(folder_browser->value(), 2);
  EXPECT_TRUE(folder_next->active());
  EXPECT_EQ(Fl::focus(), folder_browser);
  EXPECT_EQ(std::string(browse_dir), documents) << "the arrows enter nothing";

  ASSERT_TRUE(key(FL_Tab));
  EXPECT_EQ(Fl::focus(), button(folder_page, "Back"));
  ASSERT_TRUE(folder_browser->take_focus());
  ASSERT_TRUE(key(FL_Enter));
  EXPECT_EQ(wizard->value(), library_page);
}

/* ---- the library list's keys ------------------------------------------ */

/* The library page as it is built: nothing ticked, both round buttons off,
** no current line, the first library in the panel. */
void library_page_as_built(void) {
  wizard->value(library_page);
  library_browser->check_none();
  library_browser->deselect();
  library_browser->position(0);
  all_button->value(0);
  none_button->value(0);
  show_library_info(0);
}

/* Tab from None, the widget before the list in reading order. */
bool tab_into_library_list(void) {
  if (!none_button->take_focus() || !key(FL_Tab)) return false;
  return Fl::focus() == library_browser;
}

/* The panel shows line p as a click shows it: the list's own copy of the
** name, the library's picture and its description from the payload. */
void expect_panel_shows(int p) {
  const char *name = library_browser->text(p);
  SCOPED_TRACE(name ? name : "(no line)");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(library_name_box->label(), name);
  std::string entry = std::string("libraries/") + name;
  png_image picture(payload_find((entry + ".png").c_str()));
  ASSERT_NE(library_image_box->image(), nullptr);
  EXPECT_EQ(library_image_box->image()->h(), picture.h());
  EXPECT_EQ(library_image_box->h(), picture.h());
  int text = payload_find((entry + ".txt").c_str());
  ASSERT_GE(text, 0);
  std::string description((const char *)payload_data[text], payload_size[text]);
  ASSERT_NE(library_text_box->label(), nullptr);
  EXPECT_EQ(std::string(library_text_box->label()), description.substr(0, 1023));
}

void expect_round_buttons(int all, int none) {
  EXPECT_EQ(all_button->value(), all) << "All";
  EXPECT_EQ(none_button->value(), none) << "None";
}

/* Tab reaches the list; Down and Up go line by line to either end and
** stop there, the panel showing each library and the list scrolling to
** the last, nothing ticked; Tab then leaves for Back, and Enter on the
** list presses Next. The mouse's list type is kept throughout. */
TEST(LibraryKeys, ArrowsGoThroughTheLibrariesAndThePanelFollows) {
  ASSERT_TRUE(driver_checked_now());
  library_page_as_built();
  int n = library_browser->nitems();
  ASSERT_GE(n, 12) << "more lines than the list shows";
  ASSERT_TRUE(tab_into_library_list());
  ASSERT_TRUE(key(FL_Down));
  EXPECT_EQ(library_browser->value(), 2) << "from no current line: after the top one";
  expect_panel_shows(2);
  ASSERT_TRUE(key(FL_Up));
  EXPECT_EQ(library_browser->value(), 1);
  expect_panel_shows(1);
  ASSERT_TRUE(key(FL_Up));
  EXPECT_EQ(library_browser->value(), 1) << "the first stays";
  for (int p = 2; p <= n; p++) {
    ASSERT_TRUE(key(FL_Down));
    ASSERT_EQ(library_browser->value(), p);
  }
  expect_panel_shows(n);
  EXPECT_GT(library_browser->position(), 0) << "scrolled to the last line";
  ASSERT_TRUE(key(FL_Down));
  EXPECT_EQ(library_browser->value(), n) << "the last stays";
  EXPECT_EQ(library_browser->nchecked(), 0);
  expect_round_buttons(0, 0);
  EXPECT_EQ(Fl::focus(), library_browser);
  EXPECT_EQ(library_browser->type(), FL_SELECT_BROWSER);

  ASSERT_TRUE(key(FL_Tab));
  EXPECT_EQ(Fl::focus(), button(library_page, "Back"));
  ASSERT_TRUE(tab_into_library_list());
  ASSERT_TRUE(key(FL_Enter));
  EXPECT_EQ(wizard->value(), install_page);
}

/* Space on the list flips the current library's mark, as a click does,
** and the round buttons follow the page's rules: None on when nothing is
** left ticked, All on when everything is. All is pressed by its own Space
** key, as a keyboard user does. */
TEST(LibraryKeys, SpaceTicksAndUnticksTheCurrentLibrary) {
  ASSERT_TRUE(driver_checked_now());
  struct Case {
    const char *what;
    bool all_first; /* Space on All before going to the list */
    int ticked_after_one, all_after_one, none_after_one;
    int all_after_two, none_after_two;
  };
  const Case cases[] = {
      {"nothing ticked", false, 1, 0, 0, 0, 1},
      {"All pressed", true, 0, 0, 0, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    library_page_as_built();
    int n = library_browser->nitems();
    if (c.all_first) {
      ASSERT_TRUE(all_button->take_focus());
      ASSERT_TRUE(key(' '));
      ASSERT_EQ(library_browser->nchecked(), n);
      expect_round_buttons(1, 0);
    }
    ASSERT_TRUE(tab_into_library_list());
    ASSERT_TRUE(key(FL_Down));
    ASSERT_EQ(library_browser->value(), 2);

    ASSERT_TRUE(key(' '));
    EXPECT_EQ(library_browser->value(), 2) << "Space keeps the line";
    EXPECT_EQ(library_browser->checked(2), c.ticked_after_one);
    EXPECT_EQ(library_browser->nchecked(), c.all_first ? n - 1 : 1) << "only that one";
    expect_round_buttons(c.all_after_one, c.none_after_one);
    expect_panel_shows(2);

    ASSERT_TRUE(key(' '));
    EXPECT_EQ(library_browser->checked(2), 1 - c.ticked_after_one);
    EXPECT_EQ(library_browser->nchecked(), c.all_first ? n : 0);
    expect_round_buttons(c.all_after_two, c.none_after_two);
    EXPECT_EQ(library_browser->type(), FL_SELECT_BROWSER);
  }
  library_page_as_built();
}

/* ---- Escape ------------------------------------------------------------ */

const char ENDING_CASE[] = "TOLVEX_TEST_KEYS_ENDING";

std::string ending_case(void) { return support::this_run_case(ENDING_CASE); }

int status_of_ending(const std::string &which) {
  return support::run_current_test(ENDING_CASE, which);
}

/* Where Cancel (Done) is active, Escape ends the program with status 0 as
** it does, each page in a run of its own. */
TEST(Escape, EndsTheProgramWhereCancelIsActive) {
  const std::string which = ending_case();
  for (int n = 0; n < PAGE_COUNT; n++) {
    SCOPED_TRACE(n);
    if (which.empty()) {
      EXPECT_EQ(status_of_ending(std::to_string(n)), 0);
      continue;
    }
    if (which != std::to_string(n)) continue;
    ASSERT_TRUE(driver_checked_now());
    wizard->value(*wizard_pages[n].page);
    ASSERT_TRUE(page_cancel_button[n]->active());
    support::reached_case();
    key(FL_Escape);
    std::_Exit(99); /* still running */
  }
}

/* Where Cancel is inactive because work runs, Escape is the window's
** close: noted, and the program goes on until the work ends it. */
TEST(Escape, WhileWorkRunsItIsNotedLikeTheClose) {
  ASSERT_TRUE(driver_checked_now());
  wizard->value(driver_page);
  driver_cancel->deactivate();
  work_running = 1;
  close_requested = 0;
  ASSERT_TRUE(key(FL_Escape));
  EXPECT_EQ(close_requested, 1);
  work_running = 0;
  close_requested = 0;
  driver_cancel->activate();
}

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new KeysEnvironment);
  return RUN_ALL_TESTS();
}
