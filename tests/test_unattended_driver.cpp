/*
** The unattended install's driver step on the POSIX stand-in's emulated
** Windows ($TOLVEXKIT_SYSTEM_ROOT): each case runs the command line in a
** fresh run of this program (the driver keeps its INF list for a whole
** run), as an administrator or not, and the first run checks the exit
** status, the log's messages, the INF store and the Arduino folder.
*/
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_int.h"
#include "platform.h"
#include "run.h"
#include "test_install_support.h"
#include "test_support.h"
#include "payload_releases.h"

namespace {

namespace fs = std::filesystem;

const char kCase[] = "TOLVEX_UNATTENDED_DRIVER_CASE";

struct DriverCase {
  const char *name;
  const char *version; /* the emulated Windows's version.txt */
  bool admin;
  const char *driver; /* --driver's value, or null */
  int status;
  const char *said;    /* a text whose every paragraph is a line of the log */
  bool inf_stored;     /* the store holds an INF afterwards */
  bool files_written;
};

/* The paragraphs of one of the driver page's texts. */
std::vector<std::string> paragraphs(const char *text) {
  std::vector<std::string> found;
  std::string t = text;
  for (size_t at = 0; at < t.size();) {
    size_t end = t.find('\n', at);
    if (end == std::string::npos) end = t.size();
    if (end > at) found.push_back(t.substr(at, end - at));
    at = end + 1;
  }
  return found;
}

const DriverCase kCases[] = {
    {"windows 10 built in", "10.0.19045", true, nullptr, 0, driver_built_in_text, false, true},
    {"windows 7 installs", "6.1.7601", true, nullptr, 0, driver_installing_text, true, true},
    {"windows 7 without rights", "6.1.7601", false, nullptr, 1, driver_no_rights_text, false,
     false},
    {"windows 7 skipped", "6.1.7601", false, "skip", 0, driver_skipped_text, false,
     true},
    {"windows 8 refuses the unsigned INF", "6.2.9200", true, nullptr, 0, driver_refused_text,
     false, true},
};

unsigned not_root(void) { return 1000; }
unsigned root(void) { return 0; }

/* The child's work: the command line on the case's folders. */
[[noreturn]] void run_case(const DriverCase &c, const std::string &base) {
  /* Each case says who runs it, whoever runs the test. */
  plat_effective_uid = c.admin ? root : not_root;
  std::vector<std::string> args = {"tolvexkit", "--unattended", "--dir=" + base + "/ide/",
                                   "--log=" + base + "/log"};
  if (c.driver) args.push_back(std::string("--driver=") + c.driver);
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(&a[0]);
  support::reached_case();
  exit(command_line_run((int)argv.size(), argv.data()));
}

TEST(UnattendedDriver, EachOutcomeOfTheDriverStep) {
  SKIP_ON_WINDOWS("the emulated Windows is the POSIX stand-in's");
  std::string running = support::this_run_case(kCase);
  for (const DriverCase &c : kCases) {
    std::string base;
    if (!running.empty()) {
      size_t bar = running.find('|');
      if (running.substr(0, bar) != c.name) continue;
      base = running.substr(bar + 1);
      support::set_env("TOLVEXKIT_SYSTEM_ROOT", base + "/system");
      run_case(c, base);
    }
    SCOPED_TRACE(c.name);
    TempDir tmp;
    base = tmp.path.substr(0, tmp.path.size() - 1);
    ASSERT_TRUE(copy_fixture_ide(payload_releases().back(), "stock", tmp / "ide/"));
    write_file(tmp / "system/version.txt", std::string(c.version) + "\n");
    std::map<std::string, std::string> stock = install_view(tmp / "ide/");
    int status = support::run_current_test(kCase, std::string(c.name) + "|" + base);
    EXPECT_EQ(status, c.status);
    std::string log = read_file(tmp / "log");
    for (const std::string &p : paragraphs(c.said))
      EXPECT_NE(log.find(" " + p + "\n"), std::string::npos) << p << " in: " << log;
    bool stored = false;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(support::u8(tmp / "system/inf"), ec))
      stored = stored || e.path().extension() == ".inf";
    EXPECT_EQ(stored, c.inf_stored);
    EXPECT_EQ(install_view(tmp / "ide/") != stock, c.files_written);
    EXPECT_EQ(log.find(install_done_text) != std::string::npos, c.files_written) << log;
  }
}

}  // namespace
