/*
** The library page against small payloads at its limits, on a real X
** display. One source, three programs, each linked with its own table:
**
**   LIBRARY_FIXTURE_LIBRARIES  fixtures/library_libraries.txt: a name of
**                              255 characters, descriptions of 1023 and
**                              1024 bytes, one with a NUL inside, one at
**                              payload index 0;
**   LIBRARY_FIXTURE_EMPTY      fixtures/library_empty.txt: no optional
**                              libraries;
**   LIBRARY_FIXTURE_NAMES      fixtures/library_names.txt: 256 characters.
*/
#include <string.h>

#include <string>

#include "test_ui_pages_support.h"

namespace {

// Registered during static initialisation, before any test runs; googletest owns the environment
// and deletes it. Each program builds its page once, so its tests share the widgets, and the marks
// and panel left by one test are what the next one finds.
testing::Environment *const pages_environment =
    testing::AddGlobalTestEnvironment(new PagesEnvironment(&library_page));

/* Not every program uses every helper. */
[[maybe_unused]] std::string list_text(void) {
  // Browser lines count from 1, so a result such as "A0,Cut" also fixes the order in which the
  // names were listed.
  std::string all;
  for (int p = 1; p <= library_browser->nitems(); p++) {
    if (p > 1) all += ",";
    all += library_browser->text(p);
  }
  return all;
}

/* Shows the library called name and returns the text in the panel. */
[[maybe_unused]] std::string description_of(const char *name) {
  // library_index gives a 1-based line, or 0 for an unknown name, while show_library_info counts
  // from 0.
  int p = library_index(name);
  EXPECT_GT(p, 0) << name;
  show_library_info(p - 1);
  // Both sides are char pointers, so this compares addresses: the name box must show the browser's
  // own string, not a copy.
  EXPECT_EQ(library_name_box->label(), library_browser->text(p));
  // A null label gets a text of its own, which keeps it apart from an empty description and keeps
  // std::string from being built from null.
  return library_text_box->label() ? library_text_box->label() : "(no label)";
}

[[maybe_unused]] std::string entry_bytes(const char *name) {
  int i = payload_find(name);
  EXPECT_GE(i, 0) << name;
  // EXPECT_GE does not leave the function, so this return keeps a miss, a negative index, away
  // from the arrays.
  if (i < 0) return "";
  // The explicit length keeps NUL bytes and whatever follows them.
  return std::string((const char *)payload_data[i], payload_size[i]);
}

#if defined(LIBRARY_FIXTURE_LIBRARIES)

const std::string kLongName(255, 'L');

TEST(LibraryFixture, ListsEveryLibraryUpTo255Characters) {
  EXPECT_EQ(list_text(), "A0,Cut," + kLongName + ",Stop,Whole");
  EXPECT_EQ(library_index(kLongName.c_str()), 3);
  EXPECT_FALSE(library_selected(kLongName.c_str()));
  click_widget(all_button);
  EXPECT_TRUE(library_selected(kLongName.c_str()));
  // The last 254 characters of a checked name are not a match; only the whole name is.
  EXPECT_FALSE(library_selected(kLongName.substr(1).c_str()));
}

// Index 0 is a valid hit, since payload_find reports a miss as a negative number. The first checks
// need the panel as built, so this must run before any test that calls description_of.
TEST(LibraryFixture, ShowsADescriptionAtPayloadIndexZero) {
  ASSERT_STREQ(payload_name[0], "libraries/A0.txt");
  /* as built, the panel shows the first library */
  EXPECT_STREQ(library_name_box->label(), "A0");
  EXPECT_STREQ(library_text_box->label(), "Shown from the first entry of the table.");
  EXPECT_EQ(description_of("A0"), entry_bytes("libraries/A0.txt"));
}

TEST(LibraryFixture, ShowsAtMost1023BytesOfADescription) {
  std::string whole = entry_bytes("libraries/Whole.txt");
  ASSERT_EQ(whole.size(), 1023u);
  EXPECT_EQ(description_of("Whole"), whole);

  std::string cut = entry_bytes("libraries/Cut.txt");
  ASSERT_EQ(cut.size(), 1024u);
  // The last byte is the one the panel has to drop: 1024 bytes go in and 1023 are shown.
  ASSERT_EQ(cut.back(), 'C');
  std::string shown = description_of("Cut");
  EXPECT_EQ(shown.size(), 1023u);
  EXPECT_EQ(shown, cut.substr(0, 1023));
}

TEST(LibraryFixture, StopsADescriptionAtANulByte) {
  std::string bytes = entry_bytes("libraries/Stop.txt");
  // Proves that the entry goes on after the ten visible characters, so the shorter label comes
  // from the NUL.
  ASSERT_GT(bytes.size(), strlen("Stops here"));
  EXPECT_EQ(description_of("Stop"), "Stops here");
}

TEST(LibraryFixture, LibrariesWithoutPictureOrDescription) {
  // The label must be empty rather than null, which would read "(no label)".
  EXPECT_EQ(description_of(kLongName.c_str()), "");
  EXPECT_EQ(library_image_box->image()->h(), 0);
  // With no picture the text box starts at 100 + 0 + 12 = 112 and is 170 high, ending at 282.
  EXPECT_EQ(library_text_box->y(), 112);
  EXPECT_EQ(library_text_box->h(), 170);
}

#elif defined(LIBRARY_FIXTURE_EMPTY)

TEST(LibraryFixture, WithoutOptionalLibrariesTheListAndPanelAreEmpty) {
  // The table does hold a lone description and a library inside a release tree, so the empty list
  // shows that neither counts as an optional library.
  ASSERT_GE(payload_find("libraries/Orphan.txt"), 0);
  ASSERT_GE(payload_find("1.0/libraries/Bundled/Bundled.h"), 0);
  EXPECT_EQ(library_browser->nitems(), 0);
  ASSERT_NE(library_name_box->label(), nullptr);
  EXPECT_STREQ(library_name_box->label(), "");
  ASSERT_NE(library_image_box->image(), nullptr);
  EXPECT_EQ(library_image_box->image()->w(), 0);
  EXPECT_EQ(library_image_box->image()->h(), 0);
  EXPECT_EQ(library_image_box->h(), 0);
  EXPECT_EQ(library_text_box->y(), 112);
  EXPECT_EQ(library_text_box->h(), 170);
  ASSERT_NE(library_text_box->label(), nullptr);
  EXPECT_STREQ(library_text_box->label(), "");
  const char *const names[] = {"Orphan", "Bundled", "Demo", ""};
  for (const char *name : names) {
    EXPECT_EQ(library_index(name), 0) << name;
    EXPECT_FALSE(library_selected(name)) << name;
  }
}

// With no items, "all checked" and "none checked" hold at once; still, only the button clicked
// last may be on.
TEST(LibraryFixture, AllAndNoneOnAnEmptyList) {
  click_widget(all_button);
  EXPECT_EQ(all_button->value(), 1);
  EXPECT_EQ(none_button->value(), 0);
  click_widget(none_button);
  EXPECT_EQ(all_button->value(), 0);
  EXPECT_EQ(none_button->value(), 1);
  EXPECT_EQ(library_browser->nchecked(), 0);
  EXPECT_STREQ(library_name_box->label(), "");
}

#elif defined(LIBRARY_FIXTURE_NAMES)

const std::string kName255(255, 'n');
const std::string kName256(256, 'n');

TEST(LibraryFixture, A256CharacterNameIsNeverListedNorSelected) {
  // Confirms that entry 0 carries the long name: 10 + 256 + 13 = 279 characters.
  ASSERT_EQ(strlen(payload_name[0]), strlen("libraries/") + 256 + strlen("/keywords.txt"));
  /* not the empty name, not the folderless file, not the long one */
  EXPECT_EQ(list_text(), kName255 + ",Short");
  click_widget(all_button);
  ASSERT_EQ(library_browser->nchecked(), 2);
  EXPECT_TRUE(library_selected(kName255.c_str()));
  EXPECT_TRUE(library_selected("Short"));
  // Cut to 255 characters this name would equal kName255, which is checked, so a lookup that
  // truncated would wrongly answer true.
  EXPECT_FALSE(library_selected(kName256.c_str()));
  EXPECT_FALSE(library_selected(""));
  EXPECT_FALSE(library_selected("Folderless"));
  EXPECT_EQ(library_index(kName256.c_str()), 0);
}

#else
#error "define one LIBRARY_FIXTURE_ case"
#endif

}  // namespace
