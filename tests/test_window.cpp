/*
** The main window on a real display (X: run under xvfb-run -a when there
** is none): the window, wizard and page geometry, every page's widgets in
** creation order, the pictures from the shipped payload, make_label's
** measuring, which navigation arms the driver check, and Cancel/Done
** ending the process with status 0 (each in a second run of this program).
**
** The interface is built once per process. Tests that let the driver
** check fire come after those that inspect the pages as built.
*/
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
/* after gtest: Xlib's macros (None, Bool) clash with its names */
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "driver.h"
#include "payload_releases.h"
#include "test_support.h"
#include "test_system_support.h"
#include "ui_int.h"
#include "window_support.h"

namespace {

/* A system with the payload's INF installed, so the driver page lets the
** user go on with Next (its own tests cover the other outcomes). */
StandInSystem stand_in_system;
void install_the_inf(const std::string &home) {
  stand_in_system.make(home);
  stand_in_system.add_inf("oem0.inf", payload_text("cdc_acm_class.inf"));
}

/* The folder page starts in an empty home folder: no Arduino there. */
class DisplayEnvironment : public testing::Environment {
public:
  void SetUp() override { home = support::start_window_test("test_window", install_the_inf); }
  void TearDown() override { support::end_window_test(home); }

private:
  std::string home;
};

testing::Environment *const display_environment =
    testing::AddGlobalTestEnvironment(new DisplayEnvironment);

const char *const checking_text =
    "Checking if the USB Serial driver is already installed.\n\nThis may take a few "
    "moments....\n\nOk, let be honest, on a slow netbook this can take 15+ minutes.  It "
    "may seem like this program has crashed, but Windows will eventually finish scanning "
    "its registry.  Please be patient, maybe go get a cup of coffee... eventually this "
    "will finish!";

const Fl_Align ALIGN_149 = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;

/* What one child of a page must be. A label made by make_label gives its
** anchor in x and leaves w and h to be measured here. */
struct Expected {
  bool button;
  Fl_Boxtype box;
  int x, y, w, h;
  const char *label;
  int font, size;
  Fl_Align align;
  Fl_Color color;
  int measured;           /* -1: fixed geometry; else make_label's centred */
  bool picture;           /* shows an image exactly the box's size */
  Fl_Callback *handler;   /* nullptr: not checked here */
  bool active, visible;
};

Expected box(Fl_Boxtype type, int x, int y, int w, int h, Fl_Color color = FL_BACKGROUND_COLOR) {
  return {false, type, x, y, w, h, nullptr, FL_HELVETICA, FL_NORMAL_SIZE, FL_ALIGN_CENTER,
          color, -1, false, nullptr, true, true};
}

Expected picture(Fl_Boxtype type, int x, int y, int w, int h) {
  Expected e = box(type, x, y, w, h);
  e.picture = true;
  return e;
}

Expected label(int x, int y, int font, int size, int centred, const char *text) {
  Expected e = box(FL_NO_BOX, x, y, 0, 0);
  e.label = text;
  e.font = font;
  e.size = size;
  e.align = centred == 0 ? FL_ALIGN_LEFT | FL_ALIGN_INSIDE : FL_ALIGN_CENTER;
  e.measured = centred;
  return e;
}

Expected button(int x, int y, int w, const char *text, Fl_Callback *handler, bool active,
                bool visible = true) {
  Expected e = box(FL_UP_BOX, x, y, w, 26);
  e.button = true;
  e.label = text;
  e.handler = handler;
  e.active = active;
  e.visible = visible;
  return e;
}

Expected footer(int x, const char *text, Fl_Callback *handler, bool active) {
  return button(x, 323, 90, text, handler, active);
}

Expected footer_rule() { return box(FL_THIN_DOWN_BOX, 4, 312, 492, 2); }

void add_header(std::vector<Expected> *rows, const char *title, const char *subtitle) {
  rows->push_back(box(FL_FLAT_BOX, 0, 0, 400, 60, FL_WHITE));
  rows->push_back(label(10, 6, FL_HELVETICA_BOLD, 16, 0, title));
  rows->push_back(label(16, 32, FL_HELVETICA, 16, 0, subtitle));
  rows->push_back(picture(FL_FLAT_BOX, 400, 0, 100, 60));
  rows->push_back(box(FL_THIN_DOWN_BOX, 0, 60, 500, 2));
}

/* Where make_label must put a box, measured independently here. */
void measure_label(const Expected &e, int *x, int *w, int *h) {
  fl_font(e.font, e.size);
  float width = (float)fl_width(e.label);
  *x = e.measured == 1 ? e.x - (int)ceilf(width * 0.5f) : e.x;
  *w = (int)(ceilf(width) + 1.0f);
  *h = fl_height() + fl_descent();
}

void check_child(Fl_Widget *widget, const Expected &e) {
  SCOPED_TRACE(std::string("widget ") + (e.label ? e.label : "(no label)"));
  EXPECT_EQ(dynamic_cast<Fl_Button *>(widget) != nullptr, e.button);
  if (!e.button) {
    EXPECT_NE(dynamic_cast<Fl_Box *>(widget), nullptr);
  }
  EXPECT_EQ(widget->box(), e.box);
  int x = e.x, w = e.w, h = e.h;
  if (e.measured >= 0) measure_label(e, &x, &w, &h);
  EXPECT_EQ(widget->x(), x);
  EXPECT_EQ(widget->y(), e.y);
  EXPECT_EQ(widget->w(), w);
  EXPECT_EQ(widget->h(), h);
  if (e.label) {
    ASSERT_NE(widget->label(), nullptr);
    EXPECT_STREQ(widget->label(), e.label);
  } else {
    EXPECT_EQ(widget->label(), nullptr);
  }
  EXPECT_EQ(widget->labelfont(), e.font);
  EXPECT_EQ(widget->labelsize(), e.size);
  EXPECT_EQ(widget->align(), e.align);
  EXPECT_EQ(widget->color(), e.color);
  if (e.picture) {
    ASSERT_NE(widget->image(), nullptr);
    EXPECT_EQ(widget->image()->w(), e.w);
    EXPECT_EQ(widget->image()->h(), e.h);
  } else {
    EXPECT_EQ(widget->image(), nullptr);
  }
  if (e.handler) {
    EXPECT_EQ(widget->callback(), e.handler);
  }
  EXPECT_EQ(widget->active() != 0, e.active);
  EXPECT_EQ(widget->visible() != 0, e.visible);
}

void check_page(Fl_Group *page, const std::vector<Expected> &rows) {
  ASSERT_EQ(page->children(), (int)rows.size());
  for (int i = 0; i < page->children(); i++) {
    SCOPED_TRACE("child " + std::to_string(i));
    check_child(page->child(i), rows[i]);
  }
}

Fl_Callback *const no_handler = Fl_Widget::default_callback;

/* ---- window, wizard and pages ----------------------------------------- */

TEST(MainWindow, HoldsOnlyTheWizardWithTheTablesPagesInOrder) {
  EXPECT_EQ(main_window->w(), 500);
  EXPECT_EQ(main_window->h(), 360);
  EXPECT_STREQ(main_window->label(), "Tolvexkit 1.01 Installer");
  ASSERT_EQ(main_window->children(), 1);
  EXPECT_EQ(main_window->child(0), wizard);
  EXPECT_EQ(wizard->x(), 0);
  EXPECT_EQ(wizard->y(), 0);
  EXPECT_EQ(wizard->w(), 500);
  EXPECT_EQ(wizard->h(), 360);
  EXPECT_EQ(wizard->label(), nullptr);
  Fl_Group *const named[] = {welcome_page, driver_page, folder_page,
                             library_page, install_page, finish_page};
  Fl_Group *pages[PAGE_COUNT];
  for (int i = 0; i < PAGE_COUNT; i++) pages[i] = *wizard_pages[i].page;
  for (int i = 0; i < 6; i++) EXPECT_EQ(pages[i], named[i]) << "the install's pages come first";
  ASSERT_EQ(wizard->children(), PAGE_COUNT);
  for (int i = 0; i < PAGE_COUNT; i++) {
    SCOPED_TRACE("page " + std::to_string(i));
    ASSERT_NE(pages[i], nullptr);
    EXPECT_EQ(wizard->child(i), pages[i]);
    EXPECT_EQ(pages[i]->x(), 0);
    EXPECT_EQ(pages[i]->y(), 0);
    EXPECT_EQ(pages[i]->w(), 500);
    EXPECT_EQ(pages[i]->h(), 360);
    EXPECT_EQ(pages[i]->label(), nullptr);
  }
}

TEST(Pages, WelcomePageAsBuilt) {
  const std::string releases = payload_releases_joined(", ");
  std::vector<Expected> rows = {
      picture(FL_FLAT_BOX, 0, 0, 144, 312),
      box(FL_FLAT_BOX, 144, 0, 356, 312, FL_WHITE),
      footer_rule(),
      box(FL_THIN_DOWN_BOX, 144, 0, 2, 312),
      label(323, 6, FL_HELVETICA_BOLD, 30, 1, "Tolvexkit"),
      label(323, 48, FL_HELVETICA, 12, 1, "Version 1.01"),
      picture(FL_THIN_DOWN_BOX, 162, 76, 320, 113),
      label(323, 196, FL_HELVETICA, 12, 1, "for Arduino"),
      label(323, 212, FL_HELVETICA, 12, 1, releases.c_str()),
      box(FL_NO_BOX, 176, 244, 292, 130),
      footer(160, "Back", on_back, false),
      footer(260, "Next", on_next, true),
      footer(390, "Cancel", on_cancel, true),
  };
  rows[9].label = "This installer adds files to your Arduino software so you can build and "
                  "run sketches on Tolvex.";
  rows[9].align = ALIGN_149;
  check_page(welcome_page, rows);
}

void check_children(Fl_Group *page, int first, const std::vector<Expected> &rows);

TEST(Pages, DriverPageAsBuilt) {
  std::vector<Expected> rows;
  add_header(&rows, "Virtual Serial Driver", "Install support for USB Serial");
  Expected message = box(FL_THIN_DOWN_BOX, 32, 92, 436, 152, FL_WHITE);
  message.label = checking_text;
  message.align = ALIGN_149;
  rows.push_back(message);
  rows.push_back(footer_rule());
  rows.push_back(footer(160, "Back", on_back, false));
  rows.push_back(footer(390, "Cancel", on_cancel, false));
  rows.push_back(footer(260, "Next", on_next, false));
  rows.push_back(button(320, 260, 150, "Skip Driver Install", nullptr, false, false));
  rows.push_back(button(30, 260, 120, "Update Driver", nullptr, false, false));
  ASSERT_EQ(driver_page->children(), (int)rows.size() + 2);
  check_children(driver_page, 0, rows);
  /* Last, in the row of the two extra buttons: the bar of the long work. */
  Fl_Widget *bar = driver_page->child((int)rows.size());
  EXPECT_EQ(bar, driver_progress);
  EXPECT_EQ(bar->x(), 32);
  EXPECT_EQ(bar->y(), 260);
  EXPECT_EQ(bar->w(), 436);
  EXPECT_EQ(bar->h(), 26);
  EXPECT_FALSE(bar->visible());
  /* Then, hidden in the message box's place, the view of a failure's text. */
  Fl_Widget *view = driver_page->child((int)rows.size() + 1);
  EXPECT_EQ(view, (Fl_Widget *)driver_error_view);
  EXPECT_EQ(view->x(), 32);
  EXPECT_EQ(view->y(), 92);
  EXPECT_EQ(view->w(), 436);
  EXPECT_EQ(view->h(), 152);
  EXPECT_FALSE(view->visible());
  EXPECT_EQ(driver_message, driver_page->child(5));
  EXPECT_EQ(driver_back, driver_page->child(7));
  EXPECT_EQ(driver_cancel, driver_page->child(8));
  EXPECT_EQ(driver_next, driver_page->child(9));
  EXPECT_EQ(skip_driver_button, driver_page->child(10));
  EXPECT_EQ(update_driver_button, driver_page->child(11));
}

void check_children(Fl_Group *page, int first, const std::vector<Expected> &rows) {
  ASSERT_LE(first + (int)rows.size(), page->children());
  for (size_t i = 0; i < rows.size(); i++) {
    SCOPED_TRACE("child " + std::to_string(first + (int)i));
    check_child(page->child(first + (int)i), rows[i]);
  }
}

/* The frame of the folder, library and install pages: the header first,
** the footer rule and buttons last (the install page's rule comes before
** its body). The bodies have tests of their own. */
/* Every inner page from its row: the header first, the body, the footer
** rule, then Back, Cancel's place and Next's place, then what the row
** makes after the footer (the install page: "Remove", left of Back). */
TEST(Pages, InnerPageFrames) {
  struct Frame {
    Fl_Group *page;
    const char *title, *subtitle;
    Expected second, third;
    int after_footer;
  };
  const Frame frames[] = {
      {folder_page, "Select Arduino Folder", "Choose Arduino location to install Tolvexkit",
       footer(390, "Cancel", on_cancel, true), footer(260, "Next", on_next, false), 0},
      {library_page, "Libraries to Install", "Choose additional libraries install",
       footer(390, "Cancel", on_cancel, true), footer(260, "Next", on_next, true), 0},
      {install_page, "Copy Files To Arduino Folder", "Click install to begin",
       footer(390, "Cancel", on_cancel, true), footer(260, "Install", on_install, true), 1},
  };
  for (const Frame &f : frames) {
    SCOPED_TRACE(f.title);
    std::vector<Expected> header;
    add_header(&header, f.title, f.subtitle);
    check_children(f.page, 0, header);
    std::vector<Expected> buttons = {footer(160, "Back", on_back, true), f.second, f.third};
    int n = f.page->children() - f.after_footer;
    check_children(f.page, n - 3, buttons);
    check_children(f.page, n - 4, {footer_rule()});
  }
  EXPECT_EQ(folder_next, folder_page->child(folder_page->children() - 1));
  int n = install_page->children();
  EXPECT_EQ(install_back, install_page->child(n - 4));
  EXPECT_EQ(install_cancel, install_page->child(n - 3));
  EXPECT_EQ(install_button, install_page->child(n - 2));
  EXPECT_EQ(remove_offer, install_page->child(n - 1));
  EXPECT_EQ(remove_offer->y(), install_back->y());
  EXPECT_LT(remove_offer->x() + remove_offer->w(), install_back->x());
  EXPECT_FALSE(remove_offer->visible()) << "no folder with a record chosen";
}

TEST(Pages, FinishPageAsBuilt) {
  std::vector<Expected> rows;
  add_header(&rows, "Finished", "All files were installed");
  rows.push_back(picture(FL_NO_BOX, 5, 65, 490, 242));
  rows.push_back(footer_rule());
  rows.push_back(footer(160, "Back", on_back, false));
  rows.push_back(footer(390, "Done", on_cancel, true));
  rows.push_back(footer(260, "Next", no_handler, false));
  check_page(finish_page, rows);
}

TEST(Pages, HeadersShareOneIcon) {
  ASSERT_NE(header_icon, nullptr);
  EXPECT_EQ(header_icon->w(), 100);
  EXPECT_EQ(header_icon->h(), 60);
  /* Every page after the welcome page has the header, its icon at the right. */
  for (int i = 1; i < wizard->children(); i++) {
    Fl_Widget *icon = support::child_at(wizard->child(i)->as_group(), 400, 0);
    ASSERT_NE(icon, nullptr) << "page " << i;
    EXPECT_EQ(icon->image(), header_icon) << "page " << i;
  }
}

/* The welcome page has built the line once already; later calls give the
** same line, not the list appended again. */
TEST(Pages, VersionsLineIsTheSameOnEveryCall) {
  const std::string releases = payload_releases_joined(", ");
  for (int call = 0; call < 3; call++)
    EXPECT_EQ(supported_versions_text(), releases) << "call " << call;
}

/* ---- make_label ---------------------------------------------------------- */

TEST(MakeLabel, MeasuresTheTextInItsOwnFont) {
  struct Case {
    int x, y, font, size, centred;
    const char *text;
  };
  const Case cases[] = {
      {323, 6, FL_HELVETICA_BOLD, 30, 1, "Tolvexkit"},
      {323, 212, FL_HELVETICA, 12, 1, "0022, 1.0-rc1, 1.0-rc2"},
      {323, 100, FL_HELVETICA, 12, 1, "i"},
      {10, 6, FL_HELVETICA_BOLD, 16, 0, "Virtual Serial Driver"},
      {64, 80, FL_HELVETICA, 16, 0, "Files to be installed:............"},
      {50, 50, FL_TIMES, 20, 2, "not centred, not left"},
      {0, 0, FL_HELVETICA, 14, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    fl_font(FL_COURIER, 40);  /* a different font selected beforehand */
    Fl_Group group(0, 0, 500, 360);
    Fl_Box *made = make_label(c.x, c.y, c.font, c.size, c.centred, c.text);
    group.end();
    ASSERT_EQ(group.children(), 1);
    EXPECT_EQ(group.child(0), made);
    EXPECT_EQ(made->label(), c.text);  /* attached, not copied */

    fl_font(c.font, c.size);
    float width = (float)fl_width(c.text);
    int x = c.centred == 1 ? c.x - (int)ceilf(width * 0.5f) : c.x;
    EXPECT_EQ(made->box(), FL_NO_BOX);
    EXPECT_EQ(made->x(), x);
    EXPECT_EQ(made->y(), c.y);
    EXPECT_EQ(made->w(), (int)ceilf(width) + 1);
    EXPECT_EQ(made->h(), fl_height() + fl_descent());
    EXPECT_EQ(made->labelfont(), c.font);
    EXPECT_EQ(made->labelsize(), c.size);
    EXPECT_EQ(made->align(), c.centred == 0 ? FL_ALIGN_LEFT | FL_ALIGN_INSIDE : FL_ALIGN_CENTER);
  }
}

/* A centred label is just wide enough: its box centre is the anchor,
** give or take the rounding of half a pixel and the extra pixel. */
TEST(MakeLabel, CentredBoxSitsOnTheAnchor) {
  Fl_Group group(0, 0, 500, 360);
  Fl_Box *made = make_label(323, 6, FL_HELVETICA_BOLD, 30, 1, "Tolvexkit");
  group.end();
  int centre2 = 2 * made->x() + made->w();  /* twice the box centre */
  EXPECT_GE(centre2, 2 * 323 - 1);
  EXPECT_LE(centre2, 2 * 323 + 1);
  EXPECT_GT(made->w(), 60);  /* size 30 bold text is wide */
}

/* ---- showing the window ----------------------------------------------------- */

TEST(Showing, StartsOnTheWelcomePageWithItsHandle) {
  char name[] = "test_window";
  char *argv[] = {name, nullptr};
  show_main_window(1, argv);
  for (int i = 0; i < 20; i++) Fl::wait(0.01);
  ASSERT_TRUE(main_window->shown());
#ifdef _WIN32
  EXPECT_NE(main_window_handle, nullptr);
  EXPECT_EQ(main_window_handle, (void *)fl_xid(main_window));
#else
  EXPECT_EQ(main_window_handle, nullptr);  /* only Windows has a parent for its dialogs */
#endif
  /* Centred on the work area of its screen, where the system put it. */
  int x = 0, y = 0, area_x, area_y, area_w, area_h;
  support::window_origin(main_window, &x, &y);
  Fl::screen_work_area(area_x, area_y, area_w, area_h, Fl::screen_num(x, y));
  EXPECT_NEAR(x + main_window->w() / 2.0, area_x + area_w / 2.0, 1.0) << "at " << x;
  EXPECT_NEAR(y + main_window->h() / 2.0, area_y + area_h / 2.0, 1.0) << "at " << y;
  EXPECT_EQ(wizard->value(), welcome_page);
  EXPECT_TRUE(welcome_page->visible());
  for (int i = 0; i < wizard->children(); i++) {
    if (wizard->child(i) == welcome_page) continue;
    EXPECT_FALSE(wizard->child(i)->visible()) << i;
  }
  ASSERT_NE(support::page_button(welcome_page, "Back"), nullptr);
  EXPECT_FALSE(support::page_button(welcome_page, "Back")->active());  /* greyed */
}

/* ---- navigation and the driver check timeout ------------------------------ */

/* Next and Back of every page of the table, where they lead: each move
** lands where the table says and arms the check exactly when it arrives on
** the driver page, from either side. */
TEST(Navigation, NextAndBackFollowTheTableAndOnlyTheDriverPageArmsTheCheck) {
  int arming_moves = 0;
  for (int i = 0; i < PAGE_COUNT; i++) {
    const WizardPage &row = wizard_pages[i];
    struct Move {
      Fl_Callback *handler;
      int to;
    };
    for (const Move &m : {Move{on_next, row.next_page}, Move{on_back, row.back_page}}) {
      if (m.to == PAGE_NONE) continue;
      SCOPED_TRACE(std::string(m.handler == on_next ? "Next" : "Back") + " on page " + row.name);
      Fl::remove_timeout(on_driver_check);
      wizard->value(*row.page);
      m.handler(nullptr, nullptr);
      EXPECT_EQ(wizard->value(), *wizard_pages[m.to].page);
      EXPECT_EQ(Fl::has_timeout(on_driver_check) != 0, m.to == PAGE_DRIVER);
      arming_moves += m.to == PAGE_DRIVER;
    }
  }
  EXPECT_EQ(arming_moves, 2) << "the driver page is entered from both sides";
  Fl::remove_timeout(on_driver_check);
  wizard->value(welcome_page);
}

/* The click path the scripts that drive the window follow, as the build
** prints it: each place hits the button the table gives every page there,
** and the pages listed are those Next leads through from the welcome page
** to the finish page. */
TEST(Navigation, PrintedClickPathHitsTheTablesButtons) {
  if (!WIZARD_PATH_TABLE[0]) GTEST_SKIP() << "the click path is printed by the host's build";
  std::string out;
  ASSERT_EQ(support::run_command("\"" WIZARD_PATH_TABLE "\"", &out), 0);
  auto point = [&](const char *name, int *x, int *y) {
    std::string key = std::string(name) + "=\"";
    size_t at = out.find(key);
    return at != std::string::npos && sscanf(out.c_str() + at + key.size(), "%d %d", x, y) == 2;
  };
  int nx, ny, cx, cy, bx, by;
  ASSERT_TRUE(point("WIZARD_NEXT", &nx, &ny)) << out;
  ASSERT_TRUE(point("WIZARD_CANCEL", &cx, &cy)) << out;
  ASSERT_TRUE(point("WIZARD_BACK", &bx, &by)) << out;
  /* The button a click there meets: the last made, as drawn on top. */
  auto button_under = [](Fl_Group *page, int x, int y) -> Fl_Button * {
    Fl_Button *found = nullptr;
    for (int c = 0; c < page->children(); c++) {
      Fl_Widget *w = page->child(c);
      if (x >= w->x() && x < w->x() + w->w() && y >= w->y() && y < w->y() + w->h() &&
          dynamic_cast<Fl_Button *>(w))
        found = static_cast<Fl_Button *>(w);
    }
    return found;
  };
  std::string path;
  for (int i = 0; i < PAGE_COUNT; i++) {
    SCOPED_TRACE(wizard_pages[i].name);
    Fl_Group *page = *wizard_pages[i].page;
    EXPECT_EQ(button_under(page, nx, ny), page_default_button[i]);
    EXPECT_EQ(button_under(page, cx, cy), page_cancel_button[i]);
    Fl_Button *back = button_under(page, bx, by);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->label(), "Back");
  }
  for (int p = PAGE_WELCOME; p != PAGE_NONE; p = wizard_pages[p].next_page)
    path += std::string(path.empty() ? "" : " ") + wizard_pages[p].name;
  EXPECT_NE(out.find("WIZARD_PAGES=\"" + path + "\"\n"), std::string::npos) << out;
  EXPECT_EQ(path.substr(path.rfind(' ') + 1), "finish");
}

/* Runs the event loop until the driver check has fired (at most 30 s). */
bool wait_for_driver_check(void) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Fl::has_timeout(on_driver_check) && std::chrono::steady_clock::now() < deadline)
    Fl::wait(0.05);
  return !Fl::has_timeout(on_driver_check);
}

TEST(Navigation, NextIntoTheDriverPageRunsTheCheckOnlyWhenTheLoopTurns) {
  Fl::remove_timeout(on_driver_check);
  Fl_Group *before = support::page_before(driver_page);
  wizard->value(before);
  support::page_button(before, "Next")->do_callback();
  ASSERT_EQ(wizard->value(), driver_page);
  EXPECT_FALSE(driver_back->active());
  EXPECT_FALSE(driver_cancel->active());
  ASSERT_TRUE(wait_for_driver_check());
  EXPECT_TRUE(driver_back->active());
  EXPECT_TRUE(driver_cancel->active());
  EXPECT_EQ(wizard->value(), driver_page);
}

TEST(Navigation, DriverPageLetsTheUserGoOn) {
  SKIP_ON_WINDOWS("the driver is installed in the POSIX stand-in's store here; Windows asks "
                  "its own store (and Wine lists no installed INF)");
  Fl::remove_timeout(on_driver_check);
  Fl_Group *after = support::page_after(driver_page);
  wizard->value(after);
  support::page_button(after, "Back")->do_callback();
  ASSERT_EQ(wizard->value(), driver_page);
  ASSERT_TRUE(wait_for_driver_check());
  EXPECT_TRUE(driver_next->active());
  EXPECT_EQ(driver_next->callback(), on_next);
  driver_next->do_callback();
  EXPECT_EQ(wizard->value(), after);
  EXPECT_FALSE(Fl::has_timeout(on_driver_check));
}

/* Reaching the finish page is the install loop's business; here the wizard
** is put there directly. Back and Next stay inactive. */
TEST(Navigation, FinishPageOffersOnlyDone) {
  wizard->value(finish_page);
  for (int i = 0; i < 5; i++) Fl::wait(0.01);
  EXPECT_TRUE(finish_page->visible());
  EXPECT_FALSE(support::page_button(finish_page, "Back")->active());
  EXPECT_FALSE(support::page_button(finish_page, "Next")->active());
  EXPECT_TRUE(support::page_button(finish_page, "Done")->active());
  wizard->value(welcome_page);
}

/* ---- ending the program -------------------------------------------------- */

/* Each ending runs in a second run of this program, on the same test,
** with TOLVEX_TEST_ENDING naming the case; the first run checks its exit
** status. */
const char ENDING_CASE[] = "TOLVEX_TEST_ENDING";

/* The case this run is to end by; "" in the first run. */
std::string ending_case(void) { return support::this_run_case(ENDING_CASE); }

/* The exit status of this program run again on the current test to end
** by the case which. */
int status_of_ending(const std::string &which) {
  return support::run_current_test(ENDING_CASE, which);
}

void never_fires(void *) { std::_Exit(3); }

/* In the second run: the widget's callback while a timeout is still
** pending must end the program. */
[[noreturn]] void end_by_callback(Fl_Widget *widget) {
  support::reached_case();
  Fl::add_timeout(0.0, never_fires);
  widget->do_callback();
  std::_Exit(99); /* the callback returned instead of ending the process */
}

TEST(Ending, CancelAndDoneExitAtOnceWithStatusZero) {
  const std::string which = ending_case();
  for (int n = 0; n < PAGE_COUNT; n++) {
    Fl_Widget *button = page_cancel_button[n];
    SCOPED_TRACE(wizard_pages[n].name);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ((*wizard_pages[n].page)->find(button) < (*wizard_pages[n].page)->children(), true);
    ASSERT_STREQ(button->label(), wizard_pages[n].cancel_label);
    if (which == std::to_string(n)) end_by_callback(button);
    if (which.empty()) {
      EXPECT_EQ(status_of_ending(std::to_string(n)), 0);
    }
  }
}

/* The window's close (the system's close button, or Escape) ends the
** program as Cancel does. */
TEST(Ending, ClosingTheWindowExitsWithStatusZero) {
  EXPECT_EQ(main_window->callback(), on_close);
  if (ending_case() == "close") end_by_callback(main_window);
  EXPECT_EQ(status_of_ending("close"), 0);
}

TEST(Ending, OnCancelExitsWithStatusZero) {
  if (ending_case() == "on_cancel") {
    support::reached_case();
    on_cancel(nullptr, nullptr);
    std::_Exit(99);
  }
  EXPECT_EQ(status_of_ending("on_cancel"), 0);
}

}  // namespace
