/*
** The Remove pages on a real X display (run under xvfb-run -a when there
** is none), over a fixture IDE installed with the shipped payload by the
** real install: the folder page's status says Tolvexkit is installed, the
** install page offers Remove beside Install, a click leads to the Remove
** page, which says the driver stays; a click on Remove runs it with the
** bar to the end and the page after it, and the folder is the stock one
** again. A file the user changed is named there; a damaged record stops
** on the Remove page with its message and Remove active.
*/
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "detect.h"
#include "install.h"
#include "test_install_support.h"
#include "test_ui_pages_support.h"

namespace {

testing::Environment *const pages_environment =
    testing::AddGlobalTestEnvironment(new PagesEnvironment(&install_page));

/* The shipped payload installed into a fresh copy of the newest release's
** stock fixture; "" or what went wrong. */
std::string installed_ide(const std::string &dir) {
  if (!copy_fixture_ide("1.0-rc2", "stock", dir)) return "no fixture IDE";
  if (detect_version(dir.c_str()) != 1) return "not detected";
  if (install_begin(dir.c_str()) != 0) return last_error_text;
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (install_entry(dir.c_str(), i) != 0) {
      install_end();
      return last_error_text;
    }
  install_end();
  return "";
}

/* What the Remove page's failure area holds; the buffer hands out a copy
** the caller frees. */
std::string remove_error_shown() {
  char *text = remove_error_view->buffer()->text();
  std::string shown = text;
  free(text);
  return shown;
}

std::map<std::string, std::string> stock_view(void) {
  TempDir stock;
  EXPECT_TRUE(copy_fixture_ide("1.0-rc2", "stock", stock / "Arduino/"));
  return tree_files(stock / "Arduino/");
}

/* The folder chosen, as the folder page leaves it. */
void choose(const std::string &dir) {
  copy_bounded(arduino_dir, sizeof arduino_dir, dir.c_str());
  update_folder_next();
}

bool removed_shown(void) { return wizard->value() == removed_page; }

TEST(RemovePages, FromTheFolderPageToTheRemovedPage) {
  TempDir tmp;
  const std::string dir = tmp / "Arduino/";
  ASSERT_EQ(installed_ide(dir), "");
  choose(dir);
  EXPECT_NE(std::string(folder_status->label()).find("Tolvexkit installed"), std::string::npos)
      << folder_status->label();
  EXPECT_LE(folder_status_lines(folder_status->label()), 2);
  EXPECT_TRUE(folder_next->active());

  go_to_page(PAGE_INSTALL);
  settle();
  ASSERT_TRUE(remove_offer->visible());
  EXPECT_STREQ(remove_offer->label(), "Remove");
  EXPECT_LT(remove_offer->x() + remove_offer->w(), install_back->x()) << "beside Install, left";
  click_widget(remove_offer);
  ASSERT_EQ(wizard->value(), remove_page);
  EXPECT_NE(std::string(remove_text->label()).find("driver stays installed"), std::string::npos);
  EXPECT_STREQ(remove_button->label(), "Remove");
  EXPECT_TRUE(remove_button->active());
  EXPECT_EQ(page_default_button[PAGE_REMOVE], remove_button) << "Enter presses Remove";

  click_widget(remove_button, false);
  EXPECT_FALSE(remove_button->active());
  EXPECT_FALSE(remove_cancel->active());
  ASSERT_TRUE(wait_until(removed_shown, 60)) << remove_error_shown();
  EXPECT_EQ(remove_progress->value(), remove_progress->maximum());
  EXPECT_NE(std::string(removed_view->label()).find("driver stays installed"), std::string::npos);
  EXPECT_EQ(std::string(removed_view->label()).find("Kept"), std::string::npos);
  EXPECT_TRUE(page_cancel_button[PAGE_REMOVED]->active());
  EXPECT_STREQ(page_cancel_button[PAGE_REMOVED]->label(), "Done");
  EXPECT_TRUE(tree_files(dir) == stock_view()) << "not the stock folder again";

  choose(dir);
  EXPECT_EQ(std::string(folder_status->label()), "Arduino 1.0-rc2 found.");
  go_to_page(PAGE_INSTALL);
  EXPECT_FALSE(remove_offer->visible()) << "nothing left to remove";
}

TEST(RemovePages, AChangedFileIsNamedOnTheRemovedPage) {
  TempDir tmp;
  const std::string dir = tmp / "Arduino/";
  ASSERT_EQ(installed_ide(dir), "");
  std::string example;
  for (const std::string &rel : tree_list(dir))
    if (rel.find("examples/") != std::string::npos && rel.back() != '/' &&
        rel.find(RECORD_FOLDER) != 0 && !stock_view().count(rel)) {
      example = rel;
      break;
    }
  ASSERT_NE(example, "");
  write_file(dir + example, "// mine\n");
  choose(dir);
  go_to_page(PAGE_REMOVE);
  click_widget(remove_button, false);
  ASSERT_TRUE(wait_until(removed_shown, 60)) << remove_error_shown();
  std::string text = removed_view->label();
  EXPECT_NE(text.find("Kept"), std::string::npos) << text;
  EXPECT_NE(text.find(example), std::string::npos) << text;
  EXPECT_EQ(read_file(dir + example), "// mine\n");
}

/* The folder page's status for each state of the record. */
TEST(RemovePages, TheFolderPageSaysWhatTheRecordIs) {
  TempDir tmp;
  const std::string dir = tmp / "Arduino/";
  ASSERT_TRUE(copy_fixture_ide("1.0-rc2", "stock", dir));
  ASSERT_EQ(detect_version(dir.c_str()), 1);
  char boards[LOCATION_VALUE_SIZE];
  copy_bounded(boards, sizeof boards, location_lookup("BOARDS_SUBDIR"));
  struct Case {
    const char *what, *list, *status;
  };
  const Case cases[] = {
      {"stock", nullptr, "Arduino 1.0-rc2 found."},
      {"patched without a record", "tolvex1.name=Old\n", "before installs kept a record"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.list) write_file(dir + boards + "boards.txt", c.list);
    choose(dir);
    EXPECT_NE(std::string(folder_status->label()).find(c.status), std::string::npos)
        << folder_status->label();
    EXPECT_LE(folder_status_lines(folder_status->label()), 2);
  }
}

TEST(RemovePages, ADamagedRecordStaysOnTheRemovePageWithRemoveActive) {
  TempDir tmp;
  const std::string dir = tmp / "Arduino/";
  ASSERT_EQ(installed_ide(dir), "");
  write_file(dir + RECORD_FOLDER RECORD_LIST, "not a record\n");
  choose(dir);
  EXPECT_NE(std::string(folder_status->label()).find("damaged"), std::string::npos)
      << folder_status->label();
  EXPECT_LE(folder_status_lines(folder_status->label()), 2);
  go_to_page(PAGE_INSTALL);
  EXPECT_FALSE(remove_offer->visible());
  go_to_page(PAGE_REMOVE);
  click_widget(remove_button);
  EXPECT_EQ(wizard->value(), remove_page);
  EXPECT_TRUE(remove_error_view->visible());
  EXPECT_NE(remove_error_shown().find("damaged"), std::string::npos);
  EXPECT_TRUE(remove_button->active());
  EXPECT_TRUE(remove_back->active());
  EXPECT_TRUE(remove_cancel->active());
}

}  // namespace
