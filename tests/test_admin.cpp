/*
** The administrator check answers from the effective user, asked afresh
** on every call, and never writes a message.
*/
#include <gtest/gtest.h>
#include <string.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "core.h"
#include "driver.h"
#include "platform.h"
#include "test_support.h"

namespace {

unsigned fake_uid;
int uid_queries;
unsigned fake_effective_uid(void) {
  uid_queries++;
  return fake_uid;
}

class Admin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the skip, because googletest runs TearDown even after SetUp skips, and TearDown
    // writes this value back.
    saved = plat_effective_uid;
    SKIP_ON_WINDOWS("the user id seam belongs to the POSIX stand-in");
    plat_effective_uid = fake_effective_uid;
    uid_queries = 0;
  }
  void TearDown() override { plat_effective_uid = saved; }
  unsigned (*saved)(void);
};

TEST_F(Admin, RootIsAdministratorOthersAreNot) {
  struct { unsigned uid; int want; } cases[] = {{0, 1}, {1000, 0}, {1, 0}, {65534, 0}};
  for (auto &c : cases) {
    fake_uid = c.uid;
    EXPECT_EQ(is_admin(), c.want) << "uid " << c.uid;
  }
}

TEST_F(Admin, AskedAfreshEveryCall) {
  fake_uid = 0;
  EXPECT_EQ(is_admin(), 1);
  fake_uid = 1000;
  EXPECT_EQ(is_admin(), 0);
  // Exactly one query for each call: an answer kept from the first call would leave the count at
  // 1.
  EXPECT_EQ(uid_queries, 2);
}

TEST_F(Admin, WritesNoMessage) {
  // Puts a known text in the buffer, so that a message written on either answer, no or yes, would
  // show as a change.
  set_error("%s", "earlier failure");
  fake_uid = 1000;
  is_admin();
  fake_uid = 0;
  is_admin();
  EXPECT_STREQ(last_error_text, "earlier failure");
}

}  // namespace
