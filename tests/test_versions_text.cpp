/*
** The supported versions line for fixture payloads whose release folder
** names run past its 255-character limit. Each case is its own program,
** linked with its own payload table (tests/fixtures/versions_<case>.txt),
** whose release folders start with '1' to '4'. Every call gives the same
** line.
*/
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "core.h"
#include "ui_int.h"

namespace {

/* The release folder starting with first, as the fixture names it. */
std::string release_starting_with(char first) {
  const char criteria[] = "/WINDOWS/directory_criteria.txt";
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    std::string name = payload_name[i];
    size_t at = name.find(criteria);
    if (name[0] == first && at != std::string::npos && at + strlen(criteria) == name.size())
      return name.substr(0, at);
  }
  return "";
}

const std::string a = release_starting_with('1'), b = release_starting_with('2'),
                  c = release_starting_with('3'), d = release_starting_with('4');

/* Two 120-character names bring the line to 242 characters. */
void check_fixture(size_t c_length) {
  ASSERT_EQ(a.size(), 120u);
  ASSERT_EQ(b.size(), 120u);
  ASSERT_EQ(c.size(), c_length);
  ASSERT_EQ(d.size(), 5u);
}

#if defined(VERSIONS_CUT)
TEST(SupportedVersionsText, CutsTheNameThatReachesTheLimit) {
  check_fixture(20);
  std::string text = supported_versions_text();
  EXPECT_EQ(std::string(supported_versions_text()), text) << "a second call differs";
  EXPECT_EQ(text, a + ", " + b + ", " + c.substr(0, 11));
  EXPECT_EQ(text.size(), 255u);
}
#elif defined(VERSIONS_STOP)
TEST(SupportedVersionsText, StopsBeforeANameStartingBeyond252) {
  check_fixture(9);
  std::string text = supported_versions_text();
  EXPECT_EQ(std::string(supported_versions_text()), text) << "a second call differs";
  EXPECT_EQ(text, a + ", " + b + ", " + c);
  EXPECT_EQ(text.size(), 253u);
}
#elif defined(VERSIONS_AT_252)
TEST(SupportedVersionsText, GoesOnAfterExactly252) {
  check_fixture(8);
  std::string text = supported_versions_text();
  EXPECT_EQ(std::string(supported_versions_text()), text) << "a second call differs";
  EXPECT_EQ(text, a + ", " + b + ", " + c + ", " + d.substr(0, 1));
  EXPECT_EQ(text.size(), 255u);
}
#else
#error "name the fixture case"
#endif

}  // namespace
