/*
** The Arduino folder page on a real X display (run under xvfb-run -a when
** there is none), driven through its real widgets: the body as built, the
** starting folder, highlighting and entering folders with the browser,
** jumping with the path menu, the hidden entries, and folder_next, which
** follows detection after start-up and after every callback and is never
** active for the empty path (the drive list), even when the working folder
** is itself an Arduino folder.
**
** The interface is built once per process, with HOME pointing at a temp
** folder prepared beforehand, so that the page starts in HOME/Documents/.
** Arduino folders are copies of those make_fixture_ide made at build time
** from the shipped criteria. Start-up with other homes runs this program
** again (--start-up-probe), which builds the interface and reports the
** page. On Windows the page starts in the shell's Documents folder and the
** root is a drive: the tests of HOME and of "/" are skipped there.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
/* after gtest: Xlib's macros (None, Bool) clash with its names */
#include <FL/Fl.H>
#include <FL/filename.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "detect.h"
#include "platform.h"
#include "install.h"
#include "payload_releases.h"
#include "test_support.h"
#include "test_ui_pages_support.h"
#include "ui_int.h"
#include "window_support.h"

namespace fs = std::filesystem;

namespace {

std::string temp_root;      /* every folder the tests make lives here */
std::string documents;      /* HOME/Documents/ of the interface under test */
std::string working_ide;    /* an Arduino folder to run from */
std::string home_folder;    /* HOME of the interface under test */
std::string self_path;      /* this program, for the start-up probes */

/* ---- fixtures ------------------------------------------------------------ */

/* A copy of the fixture folder make_fixture_ide made at build time; false
** when it cannot be made. */
bool make_ide(const std::string &version, const std::string &state, const std::string &dest) {
  std::string folder = dest;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  fs::create_directories(support::u8(folder).parent_path(), ec);
  return support::copy_tree(std::string(FIXTURE_IDES) + "/" + version + "-" + state, folder);
}

void make_dirs(const std::string &path) { fs::create_directories(support::u8(path)); }

void make_file(const std::string &path) {
  FILE *f = fopen(path.c_str(), "w");
  if (f) fclose(f);
}

struct IdeFolder {
  const char *name, *version, *state;
  const char *detected;  /* the release detection names, "" for none */
};

/* Arduino folders inside Documents: every release, several jar states,
** and broken variants that no release accepts. */
const IdeFolder ide_folders[] = {
    {"arduino-0022/", "0022", "stock", "0022"},
    {"arduino-0022-patched/", "0022", "patched", "0022"},
    {"arduino-1.0-rc1/", "1.0-rc1", "half", "1.0-rc1"},
    {"arduino-1.0-rc2/", "1.0-rc2", "cross", "1.0-rc2"},
    {"Caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/", "1.0-rc1", "stock", "1.0-rc1"},
    {"\xE7\x94\xB0\xE4\xB8\xAD/", "1.0-rc2", "patched", "1.0-rc2"}, /* Tanaka, in kanji */
    {"broken-missing-file/", "0022", "missing-file", ""},
    {"broken-corrupt-jar/", "1.0-rc1", "corrupt-jar", ""},
    {"broken-wrong-cksum/", "1.0-rc2", "wrong-cksum", ""},
};

/* Plain folders inside Documents, hidden ones included. */
const char *const plain_folders[] = {
    "Sketches/blink/", "deep/er/est/", "a&b_c/Tom & Jerry@home_1/", ".git/", "$RECYCLE.BIN/",
    "$x/", ".hidden/", ".arduino-0022/",
};

bool make_documents(const std::string &home) {
  documents = home + "/Documents/";
  for (const IdeFolder &f : ide_folders)
    if (!make_ide(f.version, f.state, documents + f.name)) return false;
  for (const char *dir : plain_folders) make_dirs(documents + dir);
  make_file(documents + "notes.txt");
  make_file(documents + ".profile");
  return true;
}

/* The fixture folders, made before the interface is built. */
void make_fixtures(const std::string &home) {
  temp_root = support::make_temp_folder("tolvex_folder");
  working_ide = temp_root + "/working-ide/";
  if (!make_documents(home) || !make_ide("0022", "stock", working_ide)) {
    fprintf(stderr, "cannot copy the fixture folders from %s\n", FIXTURE_IDES);
    exit(1);
  }
}

class FolderEnvironment : public testing::Environment {
public:
  void SetUp() override { home_folder = support::start_window_test("test_folder_page", make_fixtures); }
  void TearDown() override {
    std::error_code ignored;
    fs::current_path(fs::path(temp_root).parent_path(), ignored); /* out of what goes */
    support::remove_tree(temp_root);
    support::end_window_test(home_folder);
  }
};

/* ---- driving the page ---------------------------------------------------- */

std::vector<std::string> browser_lines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= folder_browser->size(); i++) lines.push_back(folder_browser->text(i));
  return lines;
}

int line_of(const std::string &text) {
  for (int i = 1; i <= folder_browser->size(); i++)
    if (text == folder_browser->text(i)) return i;
  return 0;
}

std::vector<std::string> menu_items() {
  std::vector<std::string> items;
  const Fl_Menu_Item *menu = path_menu->menu();
  for (int i = 0; menu && menu[i].text; i++) items.push_back(menu[i].text);
  return items;
}

/* A click on a line (0: where there is no line): the toolkit highlights
** it, counts the clicks and runs the browser's callback. */
void click_line(int line, int clicks) {
  if (line == 0)
    folder_browser->deselect();
  else
    folder_browser->value(line);
  Fl::event_clicks(clicks);
  folder_browser->do_callback();
}

void highlight(const std::string &text) {
  int line = line_of(text);
  ASSERT_NE(line, 0) << text << " is not listed in " << browse_dir;
  click_line(line, 0);
}

void enter(const std::string &text) {
  int line = line_of(text);
  ASSERT_NE(line, 0) << text << " is not listed in " << browse_dir;
  click_line(line, 1);
}

/* Picks menu item i as the toolkit does; an item already on show is run
** directly, as the toolkit skips a pick that changes nothing. */
void pick_menu(int i) {
  const Fl_Menu_Item *item = &path_menu->menu()[i];
  if (path_menu->mvalue() == item)
    item->do_callback(path_menu);
  else
    path_menu->picked(item);
}

/* Puts the page in folder dir as a pick of it in the menu would. */
void go_to(const std::string &dir) {
  copy_bounded(browse_dir, sizeof browse_dir, dir.c_str());
  rebuild_path_menu();
  pick_menu(0);
  ASSERT_EQ(std::string(browse_dir), dir);
}

/* The ancestors of a folder path, itself first, as the menu must list
** them: every cut after a '/', longest first, then "[All Drives]". */
std::vector<std::string> ancestors_of(const std::string &dir) {
  std::vector<std::string> items;
  for (size_t end = dir.size(); end > 0; end = dir.rfind('/', end - 2) + 1) {
    items.push_back(dir.substr(0, end));
    if (end == 1) break;
  }
  items.push_back("[All Drives]");
  return items;
}

/* What the page shows, for comparing before and after a callback. */
struct PageState {
  std::string browse, arduino, version;
  std::vector<std::string> lines, items;
  int highlighted;
  bool next;
};

PageState page_state() {
  return {browse_dir, arduino_dir, version_prefix, browser_lines(), menu_items(),
          folder_browser->value(), folder_next->active() != 0};
}

void expect_same(const PageState &a, const PageState &b) {
  EXPECT_EQ(a.browse, b.browse);
  EXPECT_EQ(a.arduino, b.arduino);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.items, b.items);
  EXPECT_EQ(a.next, b.next);
}

/* The page as the interface was built, before any test drove it, and the
** lines of Documents/ (where it starts outside Windows; Windows starts in
** the shell's Documents folder). */
PageState start_state;
std::vector<std::string> documents_lines;

class StartStateRecorder : public testing::Environment {
public:
  void SetUp() override {
    start_state = page_state();
    go_to(documents);
    documents_lines = browser_lines();
    go_to(start_state.browse);
  }
};

/* Runs in the working folder dir until destroyed. */
class WorkingFolder {
public:
  explicit WorkingFolder(const std::string &dir) : saved_(fs::current_path(ec_)) {
    if (!ec_) fs::current_path(dir, ec_);
  }
  ~WorkingFolder() {
    std::error_code ec;
    fs::current_path(saved_, ec);
    if (ec) fprintf(stderr, "cannot go back to %s\n", saved_.string().c_str());
  }
  bool ok() const { return !ec_; }

private:
  std::error_code ec_;
  fs::path saved_;
};

/* ---- the page as built ----------------------------------------------------- */

/* Between the five header widgets and the footer rule and buttons come
** exactly the menu, the browser and the status under it, which lies
** inside the frame and covers no other widget. */
TEST(FolderBody, MenuBrowserAndStatusBetweenHeaderAndFooter) {
  ASSERT_EQ(folder_page->children(), 5 + 3 + 1 + 3);
  EXPECT_EQ(folder_page->child(5), path_menu);
  EXPECT_EQ(folder_page->child(6), folder_browser);
  EXPECT_EQ(folder_page->child(7), folder_status);
  EXPECT_EQ(folder_page->child(11), folder_next);

  ASSERT_NE(folder_status, nullptr);
  EXPECT_EQ(folder_status->box(), FL_NO_BOX);
  EXPECT_EQ(folder_status->x(), 32);
  EXPECT_EQ(folder_status->w(), 436);
  EXPECT_GE(folder_status->y(), folder_browser->y() + folder_browser->h());
  EXPECT_LE(folder_status->y() + folder_status->h(), 312) << "the footer rule";
  EXPECT_EQ(folder_status->align(), FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  fl_font(folder_status->labelfont(), folder_status->labelsize());
  EXPECT_GE(folder_status->h(), 2 * fl_height()) << "room for two lines";
  for (int i = 0; i < folder_page->children(); i++) {
    Fl_Widget *w = folder_page->child(i);
    if (w == folder_status || i < 5) continue; /* the header lies above */
    bool apart = w->y() >= folder_status->y() + folder_status->h() ||
                 w->y() + w->h() <= folder_status->y() || w->x() >= folder_status->x() + folder_status->w() ||
                 w->x() + w->w() <= folder_status->x();
    EXPECT_TRUE(apart) << "child " << i << " overlaps the status";
  }

  Fl_Choice *menu = dynamic_cast<Fl_Choice *>(folder_page->child(5));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->x(), 32);
  EXPECT_EQ(menu->y(), 75);
  EXPECT_EQ(menu->w(), 436);
  EXPECT_EQ(menu->h(), 30);
  EXPECT_EQ(menu->label(), nullptr);

  Fl_File_Browser *browser = dynamic_cast<Fl_File_Browser *>(folder_page->child(6));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->x(), 32);
  EXPECT_EQ(browser->y(), 112);
  EXPECT_EQ(browser->w(), 436);
  EXPECT_EQ(browser->h(), 150); /* shortened to leave room for the status */
  EXPECT_EQ(browser->label(), nullptr);
  EXPECT_EQ(browser->type(), FL_HOLD_BROWSER);
  EXPECT_EQ(browser->filetype(), Fl_File_Browser::DIRECTORIES);
  EXPECT_EQ(browser->callback(), on_browser_select);
  EXPECT_EQ(folder_next->callback(), on_next);
}

/* The page starts in HOME/Documents/: browse_dir and arduino_dir, its
** folders in the list, its ancestors in the menu (the first on show), and
** Next inactive as Documents is no Arduino folder. */
TEST(FolderBody, StartsInTheDocumentsFolder) {
  SKIP_ON_WINDOWS("the POSIX stand-in starts from HOME; Windows asks the shell");
  EXPECT_EQ(start_state.browse, documents);
  EXPECT_EQ(start_state.arduino, documents);
  EXPECT_EQ(start_state.items, ancestors_of(documents));
  EXPECT_EQ(start_state.highlighted, 0);
  EXPECT_FALSE(start_state.next);
  EXPECT_EQ(start_state.version, "");
  const std::vector<std::string> expected = {
      "../", ".arduino-0022/", "a&b_c/", "arduino-1.0-rc1/", "arduino-1.0-rc2/",
      "arduino-0022/", "arduino-0022-patched/", "broken-corrupt-jar/", "broken-missing-file/",
      "broken-wrong-cksum/", "Caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/", "deep/",
      "Sketches/", "\xE7\x94\xB0\xE4\xB8\xAD/"};
  EXPECT_EQ(start_state.lines, expected);
}

/* Every menu item runs on_path_menu and is a plain item, no submenu. */
TEST(FolderBody, MenuItemsAreFlatAndRunTheJump) {
  go_to(documents + "a&b_c/Tom & Jerry@home_1/");
  const Fl_Menu_Item *menu = path_menu->menu();
  ASSERT_NE(menu, nullptr);
  int count = 0;
  for (int i = 0; menu[i].text; i++, count++) {
    EXPECT_EQ(menu[i].callback(), on_path_menu) << menu[i].text;
    EXPECT_EQ(menu[i].flags, 0) << menu[i].text;
  }
  EXPECT_EQ(count, (int)ancestors_of(documents + "a&b_c/Tom & Jerry@home_1/").size());
  EXPECT_EQ(path_menu->value(), 0);
}

/* ---- the starting folder ------------------------------------------------- */

/* Sets or unsets HOME for one test and puts it back afterwards. */
class HomeOverride : public support::SavedEnv {
public:
  HomeOverride() : SavedEnv("HOME") {}
};

TEST(FolderStart, DocumentsThenHomeThenTheRoot) {
  SKIP_ON_WINDOWS("the POSIX stand-in starts from HOME; Windows asks the shell");
  HomeOverride restore;
  const std::string base = temp_root + "/start/";
  make_dirs(base + "with-docs/Documents");
  make_dirs(base + "no-docs");
  make_dirs(base + "docs-file");
  make_file(base + "docs-file/Documents");
  make_file(base + "home-file");
  struct Case {
    const char *home;  /* below base; nullptr: HOME unset */
    std::string expected;
  };
  const Case cases[] = {
      {"with-docs", base + "with-docs/Documents/"},
      {"no-docs", base + "no-docs/"},
      {"docs-file", base + "docs-file/"},
      {"missing", "/"},
      {"home-file", "/"},
      {"", "/"},
      {nullptr, "/"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.home ? c.home : "(unset)");
    if (!c.home)
      support::unset_env("HOME");
    else if (!*c.home)
      support::set_env("HOME", "");
    else
      support::set_env("HOME", (base + c.home));
    EXPECT_EQ(std::string(start_folder()), c.expected);
  }
}

/* A Documents path of 258 characters just fits with its '/'; one of 259
** leaves no room and the page starts in the root folder instead. */
TEST(FolderStart, TooLongForTheTrailingSlashFallsBack) {
  SKIP_ON_WINDOWS("the POSIX stand-in starts from HOME; Windows asks the shell");
  HomeOverride restore;
  for (size_t length : {258u, 259u}) {
    SCOPED_TRACE(length);
    std::string home = temp_root + "/long" + std::to_string(length) + "/";
    size_t fill = length - home.size() - strlen("/Documents");
    home += std::string(fill / 2, 'h') + "/" + std::string(fill - fill / 2 - 1, 'i');
    ASSERT_EQ(home.size() + strlen("/Documents"), length);
    make_dirs(home + "/Documents");
    support::set_env("HOME", home);
    std::string expected = length == 258 ? home + "/Documents/" : "/";
    EXPECT_EQ(std::string(start_folder()), expected);
  }
}

/* The conversion of a folder as Windows reports it. */
TEST(FolderStart, SystemPathsBecomeSlashSeparatedFolders) {
  struct Case {
    std::string given;
    int result;
    std::string expected;
  };
  const std::string long258(258, 'x'), long259(259, 'x');
  const Case cases[] = {
      {"C:\\Users\\x\\Documents", 0, "C:/Users/x/Documents/"},
      {"C:\\Users\\x\\Documents\\", 0, "C:/Users/x/Documents/"},
      {"D:/Data\\My Documents", 0, "D:/Data/My Documents/"},
      {"C:/", 0, "C:/"},
      {"C:\\", 0, "C:/"},
      {long258, 0, long258 + "/"},
      {long259, -1, long259},
      {long258 + "\\", 0, long258 + "/"},
      {"", -1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given.size() > 40 ? std::to_string(c.given.size()) + " chars" : c.given);
    char path[PATH_SIZE];
    ASSERT_LT(c.given.size(), sizeof path);
    strcpy(path, c.given.c_str());
    EXPECT_EQ(folder_path_from_system(path, sizeof path), c.result);
    EXPECT_EQ(std::string(path), c.expected);
  }
}

/* ---- highlighting a line --------------------------------------------------- */

/* A single click chooses the folder without entering it: the list, the
** menu and browse_dir stay, the line stays highlighted. */
TEST(FolderHighlight, ChoosesTheFolderWithoutReloading) {
  go_to(documents);
  PageState before = page_state();
  highlight("Sketches/");
  EXPECT_EQ(std::string(arduino_dir), documents + "Sketches/");
  EXPECT_EQ(std::string(browse_dir), documents);
  EXPECT_EQ(browser_lines(), before.lines);
  EXPECT_EQ(menu_items(), before.items);
  EXPECT_EQ(folder_browser->value(), line_of("Sketches/"));
  EXPECT_FALSE(folder_next->active());
}

/* Next follows detection of the highlighted folder, every time. */
TEST(FolderHighlight, NextFollowsDetectionOfEachFolder) {
  go_to(documents);
  for (int round = 0; round < 2; round++) {
    for (const IdeFolder &f : ide_folders) {
      SCOPED_TRACE(std::string(f.name) + " " + f.state);
      highlight(f.name);
      EXPECT_EQ(std::string(arduino_dir), documents + f.name);
      EXPECT_STREQ(version_prefix, f.detected);
      EXPECT_EQ(version_prefix_len, (int)strlen(f.detected));
      EXPECT_EQ(folder_next->active() != 0, f.detected[0] != '\0');
    }
    highlight("Sketches/");
    EXPECT_FALSE(folder_next->active());
    EXPECT_STREQ(version_prefix, "");
  }
}

/* "../" highlighted tests the parent of browse_dir and leaves the list:
** from an IDE's examples folder the parent is the IDE. */
TEST(FolderHighlight, ParentLineTestsTheParent) {
  const std::string examples = documents + "arduino-0022/examples/";
  go_to(examples);
  PageState before = page_state();
  EXPECT_FALSE(before.next);
  highlight("../");
  EXPECT_EQ(std::string(arduino_dir), documents + "arduino-0022/");
  EXPECT_EQ(std::string(browse_dir), examples);
  EXPECT_EQ(browser_lines(), before.lines);
  EXPECT_EQ(menu_items(), before.items);
  EXPECT_TRUE(folder_next->active());
  EXPECT_STREQ(version_prefix, "0022");

  go_to(documents + "arduino-0022/");
  EXPECT_TRUE(folder_next->active());
  highlight("../");
  EXPECT_EQ(std::string(arduino_dir), documents);
  EXPECT_FALSE(folder_next->active());
}

/* Clicking where there is no line changes nothing, single or double,
** whether Next was active or not. */
TEST(FolderHighlight, ClickWithoutALineChangesNothing) {
  go_to(documents);
  for (const char *chosen : {"arduino-0022/", "Sketches/"}) {
    SCOPED_TRACE(chosen);
    highlight(chosen);
    PageState before = page_state();
    for (int clicks : {0, 1}) {
      click_line(0, clicks);
      EXPECT_EQ(folder_browser->value(), 0);
      expect_same(page_state(), before);
      EXPECT_EQ(Fl::event_clicks(), clicks);
    }
  }
}

/* ---- double click ---------------------------------------------------------- */

/* A double click enters the folder: browse_dir and arduino_dir become it,
** the list and the menu are rebuilt, the click count is spent. */
TEST(FolderDoubleClick, EntersTheFolder) {
  go_to(documents);
  enter("deep/");
  EXPECT_EQ(std::string(browse_dir), documents + "deep/");
  EXPECT_EQ(std::string(arduino_dir), documents + "deep/");
  EXPECT_EQ(Fl::event_clicks(), -1);
  EXPECT_EQ(browser_lines(), (std::vector<std::string>{"../", "er/"}));
  EXPECT_EQ(folder_browser->value(), 0);
  EXPECT_EQ(menu_items(), ancestors_of(documents + "deep/"));
  EXPECT_EQ(path_menu->value(), 0);
  EXPECT_FALSE(folder_next->active());
}

TEST(FolderDoubleClick, EnteringAnIdeFolderActivatesNext) {
  go_to(documents);
  enter("arduino-1.0-rc2/");
  EXPECT_EQ(std::string(browse_dir), documents + "arduino-1.0-rc2/");
  EXPECT_TRUE(folder_next->active());
  EXPECT_STREQ(version_prefix, "1.0-rc2");
  EXPECT_NE(line_of("hardware/"), 0);
  enter("lib/");
  EXPECT_FALSE(folder_next->active());
  EXPECT_STREQ(version_prefix, "");
}

TEST(FolderDoubleClick, ParentLineEntersTheParent) {
  go_to(documents + "deep/er/");
  enter("../");
  EXPECT_EQ(std::string(browse_dir), documents + "deep/");
  EXPECT_EQ(std::string(arduino_dir), documents + "deep/");
  EXPECT_EQ(browser_lines(), (std::vector<std::string>{"../", "er/"}));
  EXPECT_EQ(menu_items(), ancestors_of(documents + "deep/"));
  enter("../");
  EXPECT_EQ(std::string(browse_dir), documents);
  EXPECT_EQ(browser_lines(), documents_lines);
  EXPECT_EQ(menu_items(), ancestors_of(documents));
}

/* A subfolder whose path would not fit in 259 characters is never chosen
** under a shortened name: a click or a double click leaves arduino_dir
** empty and Next inactive, and the browser stays in its folder. */
TEST(FolderDoubleClick, FolderTooLongToChooseKeepsTheBrowserWhereItIs) {
  std::string deep = temp_root + "/";
  while (deep.size() < 230) deep += "deep-folder/";
  const std::string child(259 - deep.size(), 'n');
  ASSERT_EQ(deep.size() + child.size() + 1, 260u);
  fs::create_directories(deep + child);
  go_to(deep);
  ASSERT_NE(line_of(child + "/"), 0);
  PageState before = page_state();
  for (int clicks : {0, 1}) {
    SCOPED_TRACE(clicks ? "double click" : "click");
    highlight("../"); /* Next's state and arduino_dir from a folder that fits */
    click_line(line_of(child + "/"), clicks);
    EXPECT_EQ(std::string(arduino_dir), "");
    EXPECT_FALSE(folder_next->active());
    EXPECT_EQ(std::string(browse_dir), deep);
    EXPECT_EQ(browser_lines(), before.lines);
    EXPECT_EQ(menu_items(), before.items);
    if (clicks) {
      EXPECT_EQ(Fl::event_clicks(), -1);
    }
  }
}

/* ---- the path menu --------------------------------------------------------- */

/* Entering a deep folder lists it and all its ancestors down to the root,
** then "[All Drives]". Picking an ancestor jumps there and keeps the menu,
** so the deeper folders can be picked again. */
TEST(FolderPathMenu, JumpsToAncestorsAndBackWithoutRebuilding) {
  go_to(documents);
  enter("deep/");
  enter("er/");
  enter("est/");
  const std::string deepest = documents + "deep/er/est/";
  const std::vector<std::string> items = ancestors_of(deepest);
  ASSERT_EQ(menu_items(), items);
  ASSERT_GE(items.size(), 5u);
  EXPECT_EQ(items[items.size() - 2], documents.substr(0, documents.find('/') + 1))
      << "the root: \"/\", or the drive on Windows";

  pick_menu(2);
  EXPECT_EQ(std::string(browse_dir), documents + "deep/");
  EXPECT_EQ(std::string(arduino_dir), documents + "deep/");
  EXPECT_EQ(browser_lines(), (std::vector<std::string>{"../", "er/"}));
  EXPECT_EQ(menu_items(), items);
  EXPECT_EQ(path_menu->value(), 2);

  pick_menu(0);
  EXPECT_EQ(std::string(browse_dir), deepest);
  EXPECT_EQ(browser_lines(), (std::vector<std::string>{"../"}));
  EXPECT_EQ(menu_items(), items);
}

/* A jump runs detection on the picked folder. */
TEST(FolderPathMenu, JumpTestsThePickedFolder) {
  go_to(documents + "arduino-1.0-rc1/");
  enter("hardware/");
  enter("arduino/");
  EXPECT_FALSE(folder_next->active());
  std::vector<std::string> items = menu_items();
  ASSERT_EQ(items[2], documents + "arduino-1.0-rc1/");
  pick_menu(2);
  EXPECT_TRUE(folder_next->active());
  EXPECT_STREQ(version_prefix, "1.0-rc1");
  pick_menu(0);
  EXPECT_FALSE(folder_next->active());
  EXPECT_STREQ(version_prefix, "");
}

/* Names holding '&', '@' and '_' give one item each that shows the whole
** path: measured as the menu and the closed choice draw their labels (a
** lone '&' would go, a '@' start a symbol), each item is exactly as wide as its path's plain
** text. Picking one jumps to exactly that path. */
TEST(FolderPathMenu, AmpersandAtAndUnderscoreShowInOneItem) {
  go_to(documents);
  enter("a&b_c/");
  enter("Tom & Jerry@home_1/");
  const std::string inner = documents + "a&b_c/Tom & Jerry@home_1/";
  const std::vector<std::string> paths = ancestors_of(inner);
  const std::vector<std::string> items = menu_items();
  ASSERT_EQ(items.size(), paths.size());
  fl_font(path_menu->textfont(), path_menu->textsize());
  for (char shortcuts : {1, 2}) /* as the open menu draws them, and the closed choice */
    for (size_t i = 0; i < items.size(); i++) {
      int w = 0, h = 0;
      fl_draw_shortcut = shortcuts;
      fl_measure(items[i].c_str(), w, h);
      fl_draw_shortcut = 0;
      EXPECT_EQ(w, (int)fl_width(paths[i].c_str())) << paths[i] << " shown as " << items[i];
    }
  pick_menu(1);
  EXPECT_EQ(std::string(browse_dir), documents + "a&b_c/");
  EXPECT_EQ(std::string(arduino_dir), documents + "a&b_c/");
  EXPECT_EQ(browser_lines(), (std::vector<std::string>{"../", "Tom & Jerry@home_1/"}));
  pick_menu(0);
  EXPECT_EQ(std::string(browse_dir), inner);
  pick_menu((int)items.size() - 1);
  EXPECT_EQ(std::string(browse_dir), "");
}

/* "[All Drives]" lists the drives (on POSIX, "/" and the mounted file
** systems) and empties both folders. Detection of the empty path looks at
** the working folder, here an Arduino folder, yet Next stays inactive:
** nothing may be installed relative to the working folder. */
TEST(FolderPathMenu, AllDrivesNeverActivatesNext) {
  SKIP_ON_WINDOWS("lists the POSIX root \"/\" and its folders; Windows lists drives");
  WorkingFolder cwd(working_ide);
  ASSERT_TRUE(cwd.ok());
  ASSERT_EQ(detect_version(""), 1) << "the working folder must look like an Arduino folder";
  go_to(documents + "arduino-0022/");
  ASSERT_TRUE(folder_next->active());
  std::vector<std::string> items = menu_items();
  pick_menu((int)items.size() - 1);
  EXPECT_EQ(std::string(browse_dir), "");
  EXPECT_EQ(std::string(arduino_dir), "");
  EXPECT_FALSE(folder_next->active());
  EXPECT_STREQ(version_prefix, "0022") << "detection still runs on the empty path";
  EXPECT_EQ(menu_items(), items);
  EXPECT_EQ(folder_browser->text(1), std::string("/"));

  /* The drive list alone, after a fresh menu: only "[All Drives]". */
  rebuild_path_menu();
  EXPECT_EQ(menu_items(), (std::vector<std::string>{"[All Drives]"}));
  pick_menu(0);
  EXPECT_FALSE(folder_next->active());

  /* Double-clicking a drive enters it: its menu is itself and the drives. */
  enter("/");
  EXPECT_EQ(std::string(browse_dir), "/");
  EXPECT_EQ(menu_items(), (std::vector<std::string>{"/", "[All Drives]"}));
  EXPECT_FALSE(folder_next->active());
}

/* The parent of the root is the drive list too: highlighted or entered,
** it leaves Next inactive in an Arduino working folder. */
TEST(FolderPathMenu, ParentOfTheRootIsTheDriveList) {
  SKIP_ON_WINDOWS("lists the POSIX root \"/\" and its folders; Windows lists drives");
  WorkingFolder cwd(working_ide);
  ASSERT_TRUE(cwd.ok());
  go_to("/");
  ASSERT_NE(line_of("../"), 0);
  highlight("tmp/");
  EXPECT_EQ(std::string(arduino_dir), "/tmp/");
  highlight("../");
  EXPECT_EQ(std::string(arduino_dir), "");
  EXPECT_EQ(std::string(browse_dir), "/");
  EXPECT_FALSE(folder_next->active());
  enter("../");
  EXPECT_EQ(std::string(browse_dir), "");
  EXPECT_EQ(menu_items(), (std::vector<std::string>{"[All Drives]"}));
  EXPECT_FALSE(folder_next->active());
  EXPECT_EQ(detect_version(""), 1);
}

/* ---- hidden entries -------------------------------------------------------- */

TEST(FolderHidden, DotAndDollarFoldersAreLeftOut) {
  go_to(documents);
  for (const char *shown : {"../", ".arduino-0022/", "Sketches/"})
    EXPECT_NE(line_of(shown), 0) << shown;
  for (const char *hidden : {".git/", "$RECYCLE.BIN/", "$x/", ".hidden/"})
    EXPECT_EQ(line_of(hidden), 0) << hidden;
  for (const char *file : {"notes.txt", ".profile"}) EXPECT_EQ(line_of(file), 0) << file;
}

/* Neighbouring hidden lines all go, the last line included: each line
** that moves up into a removed one's place is examined too. */
TEST(FolderHidden, NeighbouringLinesAreAllExamined) {
  go_to(documents);
  folder_browser->clear();
  for (const char *text : {"$a/", "$b/", ".c/", "keep/", ".arduino-x/", ".d/", "../", ".e/"})
    folder_browser->add(text);
  filter_hidden_entries();
  EXPECT_EQ(browser_lines(), (std::vector<std::string>{"keep/", ".arduino-x/", "../"}));
  go_to(documents);
}

/* Explorer leaves out what has the hidden or system attribute (My Music,
** My Pictures and My Videos in every Documents folder); so does the page
** on Windows. Elsewhere no attribute hides a folder. */
TEST(FolderHidden, HiddenAndSystemAttributesAreLeftOutOnWindows) {
  const struct {
    const char *name, *attribute;
  } folders[] = {{"My Music/", "+h"}, {"My Videos/", "+s"}, {"Plain Folder/", ""}};
  bool windows = false;
#ifdef _WIN32
  windows = true;
#endif
  for (const auto &f : folders) {
    std::string path = documents + f.name;
    make_dirs(path);
    if (windows && f.attribute[0]) {
      path.pop_back();
      std::string command =
          std::string("attrib ") + f.attribute + " " + support::quote_arg(support::native_path(path));
      ASSERT_EQ(support::run_command(command), 0) << command;
    }
  }
  go_to(documents);
  for (const auto &f : folders) {
    bool left_out = windows && f.attribute[0];
    EXPECT_EQ(line_of(f.name) == 0, left_out) << f.name;
    std::string path = documents + f.name;
    EXPECT_EQ(plat_hidden_entry(path.c_str()), left_out ? 1 : 0) << f.name;
  }
  for (const auto &f : folders) {
    std::string path = documents + f.name;
    path.pop_back();
    EXPECT_TRUE(support::remove_tree(path)) << path;
  }
  go_to(documents);
}

/* ---- the status under the list --------------------------------------- */

const char *const all_states[] = {"stock",       "patched",    "half",        "cross",
                                  "missing-file", "missing-dir", "corrupt-jar", "no-entry",
                                  "wrong-size",  "wrong-cksum", "damaged-entry", "locked-entry"};
const std::vector<std::string> all_releases = payload_releases();

const std::string plain_hint =
    "Not an Arduino folder: highlight the folder that holds the Arduino IDE.";
const std::string damaged_jar =
    "This Arduino folder's lib/pde.jar is damaged or cannot be read. Reinstall the Arduino IDE.";

std::string unsupported(const std::string &name) {
  return "An Arduino folder of a release this installer does not support" +
         (name.empty() ? std::string() : ": " + name) + ". Supported: " +
         payload_releases_joined(", ") + ".";
}

std::string status_shown() { return folder_status->label() ? folder_status->label() : "(none)"; }

/* What the status says of each state of a release's fixture folder. */
std::string status_of_state(const std::string &release, const std::string &state) {
  if (state == "stock" || state == "patched" || state == "half" || state == "cross")
    return "Arduino " + release + " found.";
  if (state == "missing-file" || state == "missing-dir") return plain_hint;
  if (state == "corrupt-jar" || state == "damaged-entry" || state == "locked-entry")
    return damaged_jar;
  return unsupported("");
}

/* Highlights name in the folder the page lists and checks the status, that
** it fits its two lines, and Next. */
void expect_status(const std::string &name, const std::string &status, bool next) {
  SCOPED_TRACE(name);
  highlight(name);
  EXPECT_EQ(status_shown(), status);
  EXPECT_LE(folder_status_lines(status_shown().c_str()), 2);
  EXPECT_EQ(folder_next->active() != 0, next);
}

/* Every release in every state, highlighted through the browser: the
** status words detection's finding, and detection's own answer is what it
** always was (the release for the four good states, nothing else). */
TEST(FolderStatus, EveryStateOfEveryRelease) {
  const std::string dir = temp_root + "/states/";
  for (const std::string &release : all_releases)
    for (const char *state : all_states)
      ASSERT_TRUE(make_ide(release, state, dir + release + "-" + state));
  go_to(dir);
  for (const std::string &release : all_releases) {
    for (const char *state : all_states) {
      std::string expected = status_of_state(release, state);
      bool found = expected == "Arduino " + release + " found.";
      expect_status(release + "-" + state + "/", expected, found);
      EXPECT_STREQ(version_prefix, found ? release.c_str() : "");
    }
  }
}

/* An Arduino folder of another release names it with the first line of its
** revisions.txt: a supported layout with other classes, or any folder
** holding revisions.txt and lib/pde.jar. A name too long for two lines is
** cut with an ellipsis; an '@' in it is shown, not read as a symbol. */
TEST(FolderStatus, AnotherReleaseNamesItself) {
  const std::string dir = temp_root + "/others/";
  ASSERT_TRUE(make_ide("1.0-rc2", "wrong-cksum", dir + "arduino-1.0.5"));
  ASSERT_TRUE(support::write_file(dir + "arduino-1.0.5/revisions.txt",
                                  "ARDUINO 1.0.5 - 2013.05.15\r\n\n[core]\n"));
  const std::string long_name = "ARDUINO " + std::string(72, 'W');
  struct Later {
    const char *name, *revisions;
  } later[] = {{"arduino-1.8.19", "ARDUINO 1.8.19 - 2021.12.20\n"},
               {"arduino-at", "ARDUINO @1.8 @\n"},
               {"arduino-long", nullptr},
               {"arduino-no-jar", "ARDUINO 1.6.0\n"}};
  for (const Later &l : later) {
    make_dirs(dir + l.name + "/lib");
    ASSERT_TRUE(support::write_file(dir + l.name + "/revisions.txt",
                                    l.revisions ? l.revisions : long_name + "\n"));
    if (strcmp(l.name, "arduino-no-jar") != 0) {
      ASSERT_TRUE(support::write_file(dir + l.name + "/lib/pde.jar", "a later IDE's jar"));
    }
  }
  go_to(dir);
  expect_status("arduino-1.0.5/", unsupported("ARDUINO 1.0.5 - 2013.05.15"), false);
  expect_status("arduino-1.8.19/", unsupported("ARDUINO 1.8.19 - 2021.12.20"), false);
  expect_status("arduino-at/", unsupported("ARDUINO @@1.8 @@"), false);
  expect_status("arduino-no-jar/", plain_hint, false);

  highlight("arduino-long/");
  std::string shown = status_shown();
  const std::string ellipsis = "\xE2\x80\xA6";
  size_t cut = shown.find(ellipsis);
  ASSERT_NE(cut, std::string::npos) << shown;
  const std::string head = unsupported("").substr(0, unsupported("").find('.')) + ": ";
  ASSERT_EQ(shown.compare(0, head.size(), head), 0) << shown;
  std::string kept = shown.substr(head.size(), cut - head.size());
  EXPECT_GT(kept.size(), 8u);
  EXPECT_EQ(long_name.compare(0, kept.size(), kept), 0) << kept;
  EXPECT_EQ(shown.substr(cut), ellipsis + ". Supported: " + payload_releases_joined(", ") + ".");
  EXPECT_EQ(folder_status_lines(shown.c_str()), 2);
  /* one more character of the name would not fit */
  std::string longer = head + long_name.substr(0, kept.size() + 1) + shown.substr(cut);
  EXPECT_GT(folder_status_lines(longer.c_str()), 2);
}

/* A recognised folder whose path leaves no room for the install's longest
** path: the status says by how much, Next stays inactive, and detection
** still names the release. One character less and it installs. */
TEST(FolderStatus, PathTooLongForTheInstall) {
  const std::string base = temp_root + "/long/";
  ASSERT_TRUE(make_ide("1.0-rc2", "stock", base + "probe"));
  ASSERT_EQ(detect_version((base + "probe/").c_str()), 1);
  const int longest = install_longest_path(nullptr, 0);
  ASSERT_GT(longest, 40);
  for (int over : {12, 1, 0}) {
    SCOPED_TRACE(over);
    std::string parent = base + "o" + std::to_string(over) + "/";
    while (parent.size() + 60 < (size_t)(PATH_SIZE - 1 - longest + over)) parent += "deeper/";
    size_t name_length = PATH_SIZE - 1 - longest + over - parent.size() - 1;
    std::string name = std::string(name_length, 'n');
    ASSERT_TRUE(make_ide("1.0-rc2", "stock", parent + name));
    ASSERT_EQ(parent.size() + name.size() + 1 + longest, (size_t)(PATH_SIZE - 1 + over));
    go_to(parent);
    std::string expected = "Arduino 1.0-rc2 found.";
    if (over > 0)
      expected = "Arduino 1.0-rc2 found, but its path is " + std::to_string(over) + " character" +
                 (over == 1 ? "" : "s") +
                 " too long for the files to install. Move the Arduino IDE to a shorter path.";
    expect_status(name + "/", expected, over == 0);
    EXPECT_STREQ(version_prefix, "1.0-rc2");
  }
}

/* A recognised folder far past the install's limit, its tested files
** past the system's MAX_PATH: detection still finds the release, and the
** status says by how many characters the path is too long. */
TEST(FolderStatus, FarTooLongPathsStillNameTheRelease) {
  const std::string probe = temp_root + "/far-probe/";
  ASSERT_TRUE(make_ide("1.0-rc2", "stock", probe));
  ASSERT_EQ(detect_version(probe.c_str()), 1);
  const int longest = install_longest_path(nullptr, 0);
  ASSERT_GT(longest, 40);
  for (size_t length : {205, 233, 240, 250}) {
    SCOPED_TRACE(length);
    std::string parent = temp_root + "/far" + std::to_string(length) + "/";
    while (parent.size() + 60 < length) parent += "deeper/";
    ASSERT_LT(parent.size() + 2, length);
    std::string name = std::string(length - parent.size() - 1, 'n');
    ASSERT_TRUE(make_ide("1.0-rc2", "stock", parent + name));
    ASSERT_EQ(parent.size() + name.size() + 1, length);
    go_to(parent);
    int over = (int)length + longest - (PATH_SIZE - 1);
    ASSERT_GT(over, 1);
    expect_status(name + "/",
                  "Arduino 1.0-rc2 found, but its path is " + std::to_string(over) +
                      " characters too long for the files to install. Move the Arduino IDE "
                      "to a shorter path.",
                  false);
    EXPECT_STREQ(version_prefix, "1.0-rc2");
  }
}

/* A plain folder gets the hint; the drive list and a folder too long to
** choose get nothing. */
TEST(FolderStatus, PlainFoldersAndTheDriveList) {
  go_to(documents);
  expect_status("Sketches/", plain_hint, false);
  go_to(documents + "Sketches/");
  EXPECT_EQ(status_shown(), plain_hint);
  SKIP_ON_WINDOWS("picks the POSIX drive list");
  std::vector<std::string> items = menu_items();
  pick_menu((int)items.size() - 1);
  EXPECT_EQ(status_shown(), "");
  EXPECT_FALSE(folder_next->active());
}

/* ---- real events --------------------------------------------------------- */

/* Sends a real left click at (x, y) of the window through the toolkit's
** event dispatch. */
void real_click(int x, int y, int clicks) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = main_window->x() + x;
  Fl::e_y_root = main_window->y() + y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_clicks = clicks;
  Fl::e_is_click = clicks > 0;
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_PUSH, main_window);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, main_window);
}

void show_folder_page() {
  main_window->show();
  wizard->value(folder_page);
  ASSERT_TRUE(drawn()) << "the window was not drawn within " << DRAW_WAIT_SECONDS << " s";
}

/* A real click on Next does nothing while it is inactive and leads to the
** library page once a release is recognised. */
TEST(FolderRealEvents, NextLeadsToTheLibraryPageOnlyWhenActive) {
  show_folder_page();
  go_to(documents);
  highlight("broken-corrupt-jar/");
  ASSERT_FALSE(folder_next->active());
  const int x = folder_next->x() + folder_next->w() / 2;
  const int y = folder_next->y() + folder_next->h() / 2;
  real_click(x, y, 0);
  EXPECT_EQ(wizard->value(), folder_page);

  highlight("arduino-0022-patched/");
  ASSERT_TRUE(folder_next->active());
  real_click(x, y, 0);
  EXPECT_EQ(wizard->value(), library_page);
  EXPECT_EQ(std::string(arduino_dir), documents + "arduino-0022-patched/");
  wizard->value(folder_page);
}

/* Real clicks on the browser: below the only line nothing changes; on
** the line a single click highlights it, a double click enters it. */
TEST(FolderRealEvents, ClicksOnTheBrowser) {
  show_folder_page();
  go_to(documents + "arduino-0022/examples/");
  ASSERT_TRUE(drawn()) << "the list was not laid out within " << DRAW_WAIT_SECONDS << " s";
  ASSERT_EQ(browser_lines(), (std::vector<std::string>{"../"}));
  const int x = folder_browser->x() + 40, y = folder_browser->y() + 6;
  PageState before = page_state();
  real_click(x, folder_browser->y() + folder_browser->h() - 10, 0);
  EXPECT_EQ(folder_browser->value(), 0);
  expect_same(page_state(), before);
  real_click(x, y, 0);
  EXPECT_EQ(folder_browser->value(), 1);
  EXPECT_EQ(std::string(arduino_dir), documents + "arduino-0022/");
  EXPECT_EQ(std::string(browse_dir), documents + "arduino-0022/examples/");
  EXPECT_TRUE(folder_next->active());
  real_click(x, y, 1);
  EXPECT_EQ(std::string(browse_dir), documents + "arduino-0022/");
  EXPECT_EQ(menu_items(), ancestors_of(documents + "arduino-0022/"));
  EXPECT_TRUE(folder_next->active());
  EXPECT_EQ(Fl::event_clicks(), -1);
}

/* ---- start-up ---------------------------------------------------------------- */

/* Child side: builds the interface and prints what the page shows. */
int start_up_probe(void) {
#ifndef _WIN32
  fl_open_display();
#endif
  build_interface();
  printf("browse=%s\narduino=%s\nnext=%d\nversion=%s\n", browse_dir, arduino_dir,
         folder_next->active() ? 1 : 0, version_prefix);
  return 0;
}

/* Runs the probe with HOME set to home (nullptr: unset) in the working
** folder cwd; returns its report. */
std::string run_probe(const char *home, const std::string &cwd) {
  HomeOverride restore;
  if (home)
    support::set_env("HOME", home);
  else
    support::unset_env("HOME");
  WorkingFolder in(cwd);
  if (!in.ok()) return "cannot enter " + cwd;
  std::string report;
  int status = support::run_command(support::quote_arg(support::native_path(self_path)) +
                                        " --start-up-probe",
                                    &report);
  if (status != 0) report += "exit status " + std::to_string(status) + "\n";
  return report;
}

/* Each start-up in a process of its own: Next reflects whether the
** starting folder itself is an Arduino folder; with no home the page
** starts in "/", not in the working folder. */
TEST(FolderStartUp, NextReflectsTheStartingFolder) {
  SKIP_ON_WINDOWS("the POSIX stand-in starts from HOME; Windows asks the shell");
  const std::string base = temp_root + "/probe/";
  ASSERT_TRUE(make_ide("0022", "stock", base + "ide-docs/Documents"));
  make_dirs(base + "plain-docs/Documents/sub");
  ASSERT_TRUE(make_ide("1.0-rc2", "patched", base + "ide-home"));
  ASSERT_TRUE(make_ide("1.0-rc1", "no-entry", base + "broken-docs/Documents"));
  struct Case {
    const char *home;  /* below base; nullptr: HOME unset */
    std::string start;
    int next;
    const char *version;
  };
  const Case cases[] = {
      {"ide-docs", base + "ide-docs/Documents/", 1, "0022"},
      {"plain-docs", base + "plain-docs/Documents/", 0, ""},
      {"ide-home", base + "ide-home/", 1, "1.0-rc2"},
      {"broken-docs", base + "broken-docs/Documents/", 0, ""},
      {nullptr, "/", 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.home ? c.home : "(unset)");
    std::string home = c.home ? base + c.home : "";
    std::string expected = "browse=" + c.start + "\narduino=" + c.start +
                           "\nnext=" + std::to_string(c.next) + "\nversion=" + c.version + "\n";
    EXPECT_EQ(run_probe(c.home ? home.c_str() : nullptr, working_ide), expected);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && strcmp(argv[1], "--start-up-probe") == 0) return start_up_probe();
  std::error_code ec;
  self_path = fs::absolute(argv[0], ec).string();
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new FolderEnvironment);
  testing::AddGlobalTestEnvironment(new StartStateRecorder);
  return RUN_ALL_TESTS();
}
