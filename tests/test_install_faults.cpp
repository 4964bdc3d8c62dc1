/*
** Every failing step of a whole install, forced in turn through the
** platform layer's system-call table (plat_seam.h): for each kind of call
** (open, write, flush, flush of the disk, close, rename, unlink, mkdir)
** the run is repeated with one call of that kind failing, spread over
** all the calls a run makes, with a full disk, a read-only disk, access
** denied or an input/output error. Each failed run names that cause;
** every file is left old or whole new (the jar and the board list
** among them); and a run afterwards completes the install.
*/
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <string>

#include "core.h"
#include "detect.h"
#include "install.h"
#include "install_int.h"
#include "plat_seam.h"
#include "platform.h"
#include "test_install_support.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const char kOldBoards[] = "user.name=Mine\r\ntolvex1.name=Old\r\n";

/* The runs are about the calls that fail, not about the disk: on a
** memory disk where there is one, the hundreds of flushes cost nothing. */
const bool on_memory_disk = [] {
  std::error_code ec;
  if (!fs::is_directory("/dev/shm", ec)) return false;
  return setenv("TMPDIR", "/dev/shm", 1) == 0;
}();

/* A run as the install page makes it: 0, or -1 with last_error_text. */
int run(const std::string &dir) {
  if (detect_version(dir.c_str()) != 1) {
    set_error("%s", "no release detected");
    return -1;
  }
  if (install_begin(dir.c_str()) != 0) return -1;
  int result = 0;
  for (int i = 0; i < PAYLOAD_COUNT && result == 0; i++) result = install_entry(dir.c_str(), i);
  install_end();
  return result;
}

bool is_temporary(const std::string &rel) {
  size_t slash = rel.rfind('/');
  std::string last = slash == std::string::npos ? rel : rel.substr(slash + 1);
  return last.rfind("tolvexkit.", 0) == 0 && last != LOCK_NAME;
}

int install_cause_for(int cause) {
  switch (cause) {
    case PLAT_CAUSE_NO_SPACE: return INSTALL_CAUSE_NO_SPACE;
    case PLAT_CAUSE_READ_ONLY: return INSTALL_CAUSE_READ_ONLY;
    case PLAT_CAUSE_ACCESS: return INSTALL_CAUSE_ACCESS;
    default: return INSTALL_CAUSE_OTHER;
  }
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    templ = tmp / "template/";
    ASSERT_TRUE(copy_fixture_ide("1.0-rc2", "stock", templ));
    write_file(templ + "hardware/tolvex/boards.txt", kOldBoards);
    selected_libraries = {"Metro"};
    std::string ref = tmp / "reference/";
    fs::copy(templ, ref, fs::copy_options::recursive);
    before = install_view(ref);
    plat_seam_reset();
    ASSERT_EQ(run(ref), 0) << last_error_text;
    for (int k = 0; k < PLAT_CALL_KINDS; k++) calls[k] = plat_seam_count(k);
    plat_seam_restore();
    want = install_view(ref);
  }
  void TearDown() override { plat_seam_restore(); }

  TempDir tmp;
  std::string templ;
  std::map<std::string, std::string> before, want;
  unsigned long calls[PLAT_CALL_KINDS] = {};
};

TEST_F(Faults, EachFailingCallIsNamedLosesNothingAndARunAfterCompletes) {
  const int causes[] = {PLAT_CAUSE_NO_SPACE, PLAT_CAUSE_ACCESS, PLAT_CAUSE_OTHER,
                        PLAT_CAUSE_READ_ONLY};
  ASSERT_GT(calls[PLAT_CALL_OPEN], 100u);
  ASSERT_GT(calls[PLAT_CALL_WRITE], 100u);
  ASSERT_GT(calls[PLAT_CALL_RENAME], 100u);
  ASSERT_GE(calls[PLAT_CALL_FLUSH_DISK], 2u);
  int round = 0, reported = 0;
  for (int kind = 0; kind < PLAT_CALL_KINDS; kind++) {
    unsigned long n = calls[kind];
    const unsigned long points = n < 12 ? n : 12; /* the first, the last and between */
    for (unsigned long p = 0; p < points; p++) {
      unsigned long nth = points < 2 ? 0 : p * (n - 1) / (points - 1);
      int cause = causes[round % 4];
      SCOPED_TRACE(std::string(plat_seam_name(kind)) + " call " + std::to_string(nth) + " of " +
                   std::to_string(n) + " failing");
      std::string dir = tmp / ("run" + std::to_string(round++) + "/");
      fs::copy(templ, dir, fs::copy_options::recursive);
      plat_seam_reset();
      plat_seam_fail(kind, nth, cause);
      set_error("%s", "stale message");
      int result = run(dir);
      plat_seam_restore();
      std::map<std::string, std::string> got = install_view(dir);
      if (result == 0) {
        /* a failure the run may pass over (a read's open or close, a
        ** leftover's removal) must leave the whole install */
        EXPECT_TRUE(kind == PLAT_CALL_OPEN || kind == PLAT_CALL_CLOSE || kind == PLAT_CALL_UNLINK)
            << "a failed " << plat_seam_name(kind) << " reported as success";
        for (const auto &w : want) {
          auto g = got.find(w.first);
          EXPECT_TRUE(g != got.end() && g->second == w.second) << "not installed: " << w.first;
        }
      } else {
        reported++;
        std::string m = last_error_text;
        std::string reason = system_reason_text(plat_seam_error_code(cause));
        EXPECT_NE(m.find(reason.substr(0, reason.size() - 1)), std::string::npos)
            << "the message does not give the cause: " << m;
        EXPECT_EQ(install_cause, install_cause_for(cause)) << m;
        for (const auto &g : got) {
          if (is_temporary(g.first)) continue;
          auto b = before.find(g.first), w = want.find(g.first);
          bool old_bytes = b != before.end() && b->second == g.second;
          bool new_bytes = w != want.end() && w->second == g.second;
          EXPECT_TRUE(old_bytes || new_bytes)
              << "neither old nor new: " << g.first << " after: " << m;
        }
      }
      ASSERT_EQ(run(dir), 0) << "the run after: " << last_error_text;
      {
        std::map<std::string, std::string> after = install_view(dir);
        std::string diff;
        for (const auto &w : want)
          if (!after.count(w.first) || after[w.first] != w.second) diff += " " + w.first;
        for (const auto &a : after)
          if (!want.count(a.first)) diff += " +" + a.first;
        EXPECT_TRUE(after == want) << "the run after did not complete the install:" << diff;
      }
      for (const std::string &rel : tree_list(dir)) EXPECT_FALSE(is_temporary(rel)) << rel;
      fs::remove_all(dir);
    }
  }
  RecordProperty("runs", round);
  RecordProperty("failures_reported", reported);
  EXPECT_GT(reported, round / 2);
}

}  // namespace
