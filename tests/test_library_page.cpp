/*
** The library page with the shipped payload, on a real X display (run
** under xvfb-run -a when there is none): the body as built, the list of
** optional libraries, the panel for pictures of every shipped height,
** every shipped description fitting its panel, and the All / None logic
** driven by real clicks on the list and the round buttons.
*/
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "install.h"
#include "test_ui_pages_support.h"
/* after gtest, like every toolkit header */
#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>

namespace {

testing::Environment *const pages_environment =
    testing::AddGlobalTestEnvironment(new PagesEnvironment(&library_page));

const Fl_Align ALIGN_149 = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;

/* The optional libraries of the shipped payload, in table order. */
const char *const kLibraries[] = {
    "DmxSimple",   "DogLcd",   "Encoder",  "FlexiTimer2", "FreqCount",         "FreqMeasure",
    "IRremote",    "Keypad",   "LedControl", "LedDisplay", "LiquidCrystalFast", "Metro",
    "MsTimer2",    "NewPing",  "OneWire",  "PS2Keyboard", "PWMServo",          "ShiftPWM",
    "SoftPWM",     "TimerOne", "TimerThree", "Tlc5940",   "VirtualWire",       "x10"};
const int kLibraryCount = sizeof kLibraries / sizeof *kLibraries;

/* A file of the shipped payload tree, read from disk; "" when absent. */
std::string tree_file(const std::string &name) {
  std::ifstream in(std::string(TOLVEX_TEST_PAYLOAD_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/* Clicks line p (1-based) of the list, scrolling it into view first. The
** browser draws every line textsize() + 2 pixels high inside its frame.
** True when the click made p the current line. */
bool click_item(int p) {
  Fl_Check_Browser *b = library_browser;
  int row = b->textsize() + 2;
  int top = b->y() + Fl::box_dy(b->box());
  int view = b->h() - Fl::box_dh(b->box());
  int most = b->nitems() * row - view;
  int want = (p - 3) * row;
  if (want > most) want = most;
  if (want < 0) want = 0;
  b->position(want);
  EXPECT_TRUE(drawn());
  int y = top + (p - 1) * row - b->position() + row / 2;
  EXPECT_GT(y, top);
  EXPECT_LT(y, top + view);
  click_at(b->x() + 40, y);
  return b->value() == p;
}

/* The panel shows library p: its name (the list's own copy), the picture
** of h pixels (0: none) and its description from the tree. */
void expect_panel_shows(int p, int picture_w, int picture_h) {
  const char *name = library_browser->text(p);
  SCOPED_TRACE(name);
  EXPECT_EQ(library_name_box->label(), name);
  ASSERT_NE(library_image_box->image(), nullptr);
  EXPECT_EQ(library_image_box->image()->w(), picture_w);
  EXPECT_EQ(library_image_box->image()->h(), picture_h);
  int h = picture_h;
  EXPECT_EQ(library_image_box->x(), 236);
  EXPECT_EQ(library_image_box->y(), 100);
  EXPECT_EQ(library_image_box->w(), 244);
  EXPECT_EQ(library_image_box->h(), h);
  EXPECT_EQ(library_gap_box->x(), 236);
  EXPECT_EQ(library_gap_box->y(), 100 + h);
  EXPECT_EQ(library_gap_box->w(), 244);
  EXPECT_EQ(library_gap_box->h(), 12);
  EXPECT_EQ(library_text_box->x(), 236);
  EXPECT_EQ(library_text_box->y(), 112 + h);
  EXPECT_EQ(library_text_box->w(), 244);
  EXPECT_EQ(library_text_box->h(), 170 - h);
  ASSERT_NE(library_text_box->label(), nullptr);
  EXPECT_EQ(std::string(library_text_box->label()),
            tree_file(std::string("libraries/") + name + ".txt"));
}

void expect_buttons(int all, int none) {
  EXPECT_EQ(all_button->value(), all);
  EXPECT_EQ(none_button->value(), none);
}

/* ---- the body as built ------------------------------------------------ */

TEST(LibraryPage, BodyAsBuiltBetweenHeaderAndFooter) {
  ASSERT_EQ(library_page->children(), 16);
  Fl_Widget *const body[] = {library_browser, all_button, none_button, library_name_box,
                             library_image_box, library_gap_box, library_text_box};
  for (int i = 0; i < 7; i++) EXPECT_EQ(library_page->child(5 + i), body[i]) << i;

  EXPECT_NE(dynamic_cast<Fl_Check_Browser *>(library_page->child(5)), nullptr);
  EXPECT_EQ(library_browser->x(), 16);
  EXPECT_EQ(library_browser->y(), 100);
  EXPECT_EQ(library_browser->w(), 200);
  EXPECT_EQ(library_browser->h(), 180);
  EXPECT_EQ(library_browser->label(), nullptr);
  EXPECT_EQ(library_browser->when(), FL_WHEN_CHANGED);
  EXPECT_EQ(library_browser->callback(), on_library_change);

  struct Toggle {
    Fl_Round_Button *button;
    int x, w;
    const char *label;
    Fl_Callback *handler;
  };
  const Toggle toggles[] = {{all_button, 36, 70, "All", on_all},
                            {none_button, 120, 90, "None", on_none}};
  for (int i = 0; i < 2; i++) {
    const Toggle &t = toggles[i];
    SCOPED_TRACE(t.label);
    EXPECT_NE(dynamic_cast<Fl_Round_Button *>(library_page->child(6 + i)), nullptr);
    EXPECT_EQ(t.button->type(), FL_TOGGLE_BUTTON);
    EXPECT_EQ(t.button->x(), t.x);
    EXPECT_EQ(t.button->y(), 74);
    EXPECT_EQ(t.button->w(), t.w);
    EXPECT_EQ(t.button->h(), 16);
    EXPECT_STREQ(t.button->label(), t.label);
    EXPECT_EQ(t.button->callback(), t.handler);
    EXPECT_EQ(t.button->value(), 0);
  }

  Fl_Box *const boxes[] = {library_name_box, library_image_box, library_gap_box,
                           library_text_box};
  for (Fl_Box *b : boxes) {
    EXPECT_EQ(b->box(), FL_NO_BOX);
  }
  EXPECT_EQ(library_name_box->x(), 236);
  EXPECT_EQ(library_name_box->y(), 72);
  EXPECT_EQ(library_name_box->w(), 244);
  EXPECT_EQ(library_name_box->h(), 20);
  EXPECT_EQ(library_name_box->labelsize(), 16);
  EXPECT_EQ(library_name_box->align(), FL_ALIGN_CENTER);
  EXPECT_EQ(library_image_box->align(), FL_ALIGN_CENTER);
  EXPECT_EQ(library_gap_box->label(), nullptr);
  EXPECT_EQ(library_text_box->align(), ALIGN_149);
  EXPECT_EQ(library_text_box->labelfont(), FL_HELVETICA);
  EXPECT_EQ(library_text_box->labelsize(), 14);
}

TEST(LibraryPage, StartsWithNothingCheckedShowingTheFirstLibrary) {
  EXPECT_EQ(library_browser->nchecked(), 0);
  EXPECT_EQ(library_browser->value(), 0);
  expect_buttons(0, 0);
  ASSERT_STREQ(library_browser->text(1), "DmxSimple");
  expect_panel_shows(1, 200, 80);
  EXPECT_FALSE(tree_file("libraries/DmxSimple.txt").empty());
}

/* ---- the list ----------------------------------------------------------- */

TEST(LibraryList, HoldsEachShippedLibraryOnceInTableOrder) {
  ASSERT_EQ(library_browser->nitems(), kLibraryCount);
  for (int p = 1; p <= kLibraryCount; p++) EXPECT_STREQ(library_browser->text(p), kLibraries[p - 1]);
  /* Keypad has a folder of its own name inside; DogLcd a picture and a
  ** description beside its folder. Neither adds a second item. */
  EXPECT_GE(payload_find("libraries/Keypad/Keypad/keywords.txt"), 0);
  EXPECT_GE(payload_find("libraries/DogLcd.png"), 0);
  EXPECT_GE(payload_find("libraries/DogLcd.txt"), 0);
  int keypad = 0, doglcd = 0;
  for (int p = 1; p <= library_browser->nitems(); p++) {
    keypad += strcmp(library_browser->text(p), "Keypad") == 0;
    doglcd += strncmp(library_browser->text(p), "DogLcd", 6) == 0;
  }
  EXPECT_EQ(keypad, 1);
  EXPECT_EQ(doglcd, 1);
}

TEST(LibraryList, IndexFindsExactNamesWhateverWasAskedBefore) {
  struct Ask {
    const char *name;
    int position;
  };
  /* Alternating hits and misses: the one-entry cache must never answer
  ** for a name other than its own. */
  const Ask asks[] = {{"x10", 24},      {"x10", 24},       {"DmxSimple", 1}, {"x10", 24},
                      {"X10", 0},       {"NoSuch", 0},     {"x10", 24},      {"Dmx", 0},
                      {"DmxSimpleX", 0}, {"DmxSimple", 1}, {"", 0},          {"Keypad", 8},
                      {"keypad", 0},    {"Keypad/Keypad", 0}, {"Keypad", 8}, {"Tlc5940", 22}};
  for (const Ask &a : asks) EXPECT_EQ(library_index(a.name), a.position) << a.name;
}

TEST(LibraryList, SelectedOnlyForACheckedExactName) {
  library_browser->check_none();
  ASSERT_TRUE(click_item(2));
  ASSERT_STREQ(library_browser->text(2), "DogLcd");
  ASSERT_EQ(library_browser->checked(2), 1);
  EXPECT_TRUE(library_selected("DogLcd"));
  const char *const not_selected[] = {"doglcd", "DOGLCD", "DogLc", "DogLcdX", "", "NoSuch",
                                      "DmxSimple", "Encoder"};
  for (const char *name : not_selected) EXPECT_FALSE(library_selected(name)) << name;
  EXPECT_TRUE(library_selected("DogLcd"));
  /* The install dispatcher asks the page through library_choice. */
  ASSERT_NE(library_choice, nullptr);
  EXPECT_TRUE(library_choice("DogLcd"));
  EXPECT_FALSE(library_choice("DmxSimple"));
  ASSERT_TRUE(click_item(2));
  EXPECT_FALSE(library_selected("DogLcd"));
  EXPECT_FALSE(library_choice("DogLcd"));
}

/* ---- the panel ---------------------------------------------------------- */

TEST(LibraryPanel, LaysOutPicturesOfEveryShippedHeight) {
  struct Case {
    const char *name;
    int w, h;  /* the picture; 0 x 0 when the library has none */
    bool described;
  };
  const Case cases[] = {
      {"FlexiTimer2", 0, 0, true}, {"TimerOne", 180, 24, true}, {"IRremote", 160, 110, true},
      {"SoftPWM", 170, 48, false}, {"ShiftPWM", 0, 0, false},   {"DmxSimple", 200, 80, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int p = library_index(c.name);
    ASSERT_GT(p, 0);
    ASSERT_TRUE(click_item(p));
    expect_panel_shows(p, c.w, c.h);
    EXPECT_EQ(tree_file(std::string("libraries/") + c.name + ".txt").empty(), !c.described);
  }
}

/* True when nothing is drawn between the bottom of the text box (y = 282)
** and the footer rule (y = 312) across the panel. The window is drawn
** into an image of its own, so other windows on the display cannot hide
** or add anything. */
bool blank_below_text_box(void) {
  Fl_Image_Surface surface(main_window->w(), main_window->h());
  surface.set_current();
  surface.draw(main_window);
  Fl_RGB_Image *picture = surface.image();
  Fl_Display_Device::display_device()->set_current();
  const int x = 236, y = 282, w = 244, h = 30, d = picture->d();
  const int line = picture->ld() ? picture->ld() : picture->w() * d;
  const uchar *pixels = (const uchar *)picture->data()[0];
  const uchar *first = pixels + y * line + x * d;
  bool blank = true;
  for (int row = y; row < y + h; row++)
    for (int col = x; col < x + w; col++)
      if (memcmp(pixels + row * line + col * d, first, (size_t)d) != 0) blank = false;
  delete picture;
  return blank;
}

/* Wraps the label as FLTK does when it draws it: the label font and size,
** the box width less the 3 pixels kept free on each side of a text aligned
** left, '@' symbols interpreted. Measured in the window's own drawing
** context: outside a drawing, Windows' last one may be gone, and the
** toolkit would keep the widths it failed to measure. */
void measure_label(Fl_Box *box, int *w, int *h) {
  main_window->make_current();
  fl_font(box->labelfont(), box->labelsize());
  *w = box->w() - 6;
  *h = 0;
  fl_measure(box->label(), *w, *h);
}

TEST(LibraryPanel, EveryShippedDescriptionFitsItsPanel) {
  /* Every description of the payload belongs to a listed library. */
  int descriptions = 0;
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    const char *rest = skip_prefix(payload_name[i], "libraries/");
    if (!rest || strchr(rest, '/') || !ends_with(rest, ".txt")) continue;
    std::string library(rest, strlen(rest) - 4);
    EXPECT_GT(library_index(library.c_str()), 0) << library;
    descriptions++;
  }
  EXPECT_EQ(descriptions, 21);

  /* The check sees text that runs past the box: a long text overflows. */
  std::string long_text;
  for (int i = 0; i < 40; i++) long_text += "text that runs on ";
  library_text_box->copy_label(long_text.c_str());
  library_text_box->resize(236, 212, 244, 70);
  EXPECT_FALSE(blank_below_text_box());

  for (int p = 1; p <= library_browser->nitems(); p++) {
    SCOPED_TRACE(library_browser->text(p));
    show_library_info(p - 1);
    EXPECT_EQ(library_text_box->y() + library_text_box->h(), 282);
    int w = 0, h = 0;
    measure_label(library_text_box, &w, &h);
    EXPECT_LE(h, library_text_box->h());
    EXPECT_LE(w, library_text_box->w() - 6);
    EXPECT_TRUE(blank_below_text_box());
  }
}

/* ---- All and None ------------------------------------------------------- */

/* Each test starts as the page is built: nothing checked, both round
** buttons off, the first library in the panel. */
class AllAndNone : public testing::Test {
protected:
  void SetUp() override {
    library_browser->check_none();
    all_button->value(0);
    none_button->value(0);
    show_library_info(0);
    settle();
  }
};

TEST_F(AllAndNone, AllThenClickingOneUnchecksItAndShowsIt) {
  const char *shown = library_name_box->label();
  click_widget(all_button);
  expect_buttons(1, 0);
  EXPECT_EQ(library_browser->nchecked(), kLibraryCount);
  EXPECT_EQ(library_name_box->label(), shown);  /* checking all leaves the panel */

  ASSERT_TRUE(click_item(3));
  EXPECT_EQ(library_browser->checked(3), 0);
  EXPECT_EQ(library_browser->nchecked(), kLibraryCount - 1);
  expect_buttons(0, 0);
  EXPECT_STREQ(library_name_box->label(), "Encoder");
  for (int p = 1; p <= kLibraryCount; p++) {
    if (p != 3) {
      EXPECT_EQ(library_browser->checked(p), 1) << p;
    }
  }
}

TEST_F(AllAndNone, UncheckingTheLastCheckedTurnsNoneOn) {
  ASSERT_TRUE(click_item(5));
  EXPECT_EQ(library_browser->nchecked(), 1);
  expect_buttons(0, 0);
  ASSERT_TRUE(click_item(12));
  EXPECT_EQ(library_browser->nchecked(), 2);
  expect_buttons(0, 0);
  ASSERT_TRUE(click_item(5));
  EXPECT_EQ(library_browser->nchecked(), 1);
  expect_buttons(0, 0);
  ASSERT_TRUE(click_item(12));
  EXPECT_EQ(library_browser->nchecked(), 0);
  expect_buttons(0, 1);
  EXPECT_STREQ(library_name_box->label(), "Metro");
}

TEST_F(AllAndNone, CheckingTheLastUncheckedTurnsAllOn) {
  click_widget(all_button);
  ASSERT_TRUE(click_item(kLibraryCount));
  expect_buttons(0, 0);
  ASSERT_TRUE(click_item(kLibraryCount));
  EXPECT_EQ(library_browser->nchecked(), kLibraryCount);
  expect_buttons(1, 0);
  EXPECT_STREQ(library_name_box->label(), "x10");
}

TEST_F(AllAndNone, ClickingAnOnButtonTurnsItOffLeavingTheMarks) {
  click_widget(all_button);
  expect_buttons(1, 0);
  click_widget(all_button);
  expect_buttons(0, 0);
  EXPECT_EQ(library_browser->nchecked(), kLibraryCount);

  click_widget(none_button);
  expect_buttons(0, 1);
  EXPECT_EQ(library_browser->nchecked(), 0);
  click_widget(none_button);
  expect_buttons(0, 0);
  EXPECT_EQ(library_browser->nchecked(), 0);
}

TEST_F(AllAndNone, NoneUnchecksEverythingAndLeavesThePanel) {
  ASSERT_TRUE(click_item(7));
  ASSERT_TRUE(click_item(9));
  click_widget(all_button);
  expect_buttons(1, 0);
  const char *shown = library_name_box->label();
  std::string text = library_text_box->label();
  ASSERT_STREQ(shown, "LedControl");

  click_widget(none_button);
  expect_buttons(0, 1);
  EXPECT_EQ(library_browser->nchecked(), 0);
  for (int p = 1; p <= kLibraryCount; p++) EXPECT_EQ(library_browser->checked(p), 0) << p;
  EXPECT_EQ(library_name_box->label(), shown);
  EXPECT_EQ(std::string(library_text_box->label()), text);
  EXPECT_FALSE(library_selected("LedControl"));

  click_widget(all_button);  /* and All turns None off again */
  expect_buttons(1, 0);
  EXPECT_EQ(library_browser->nchecked(), kLibraryCount);
  EXPECT_TRUE(library_selected("LedControl"));
}

}  // namespace
